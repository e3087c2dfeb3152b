#include "app/misuratore.h"

#include "cad/misuratoreparte.h"

namespace offertix {

std::unique_ptr<cad::MisuratoreRapido> creaMisuratoreParte(const QString& lettore) {
    return std::make_unique<cad::MisuratoreParte>(lettore);
}

} // namespace offertix
