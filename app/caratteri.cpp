#include "app/caratteri.h"

#ifdef OFFERTIX_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace offertix {

CaratteriInDisparte::CaratteriInDisparte() {
#ifdef OFFERTIX_FONTCONFIG
    // Qt's font database asks fontconfig for its configuration with FcInit too, and finds it made.
    m_filo = std::thread([] { FcInit(); });
#endif
}

CaratteriInDisparte::~CaratteriInDisparte() {
    attendi();
}

void CaratteriInDisparte::attendi() {
    if (m_filo.joinable())
        m_filo.join();
}

} // namespace offertix
