#include "app/misuratore.h"

#include "cad/misuratoreparte.h"

namespace offertix {

std::unique_ptr<cad::MisuratoreRapido> creaMisuratoreParte(const QString& lettore) {
#ifdef Q_OS_WIN
    // The reader needs Open CASCADE, which the Windows build does not carry: the quick quote
    // says it is not available rather than ask for a package that Windows has not.
    Q_UNUSED(lettore);
    return nullptr;
#else
    return std::make_unique<cad::MisuratoreParte>(lettore);
#endif
}

} // namespace offertix
