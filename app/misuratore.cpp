#include "app/misuratore.h"

#include "cad/misurerapide.h"

namespace offertix {

std::unique_ptr<cad::MisuratoreRapido> creaMisuratoreParte(const QString& lettore) {
    // MisuratoreParte: return std::make_unique<cad::MisuratoreParte>(lettore);
    Q_UNUSED(lettore);
    return nullptr;
}

} // namespace offertix
