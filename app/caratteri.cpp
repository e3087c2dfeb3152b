#include "app/caratteri.h"

#include "core/filoaccanto.h"

#ifdef OFFERTIX_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace offertix {

CaratteriInDisparte::CaratteriInDisparte() {
#ifdef OFFERTIX_FONTCONFIG
    // Qt's font database asks fontconfig for its configuration with FcInit too, and finds it made.
    m_filo = filoAccanto([this] {
        FcInit();
        m_fatta.store(true, std::memory_order_release);
        m_fatta.notify_all();
    });
#endif
}

CaratteriInDisparte::~CaratteriInDisparte() {
    if (m_filo.joinable())
        m_filo.join();
}

void CaratteriInDisparte::attendi() {
    if (m_filo.joinable())
        m_fatta.wait(false, std::memory_order_acquire);
}

} // namespace offertix
