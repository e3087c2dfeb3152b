#include "rates/tariffeinvigore.h"

#include <algorithm>

namespace offertix::TariffeInVigore {

RigaParametri dopo(const RigaParametri& attuali, const QList<CambioTariffa>& storia, int modifica) {
    RigaParametri r = attuali;
    QList<CambioTariffa> successivi;
    for (const CambioTariffa& c : storia)
        if (c.modifica > modifica && c.parametro >= 1 && c.parametro <= NumeroParametri)
            successivi << c;
    // Newest first: each rate ends at the value it had before the earliest later change.
    std::stable_sort(successivi.begin(), successivi.end(),
                     [](const CambioTariffa& a, const CambioTariffa& b) { return a.modifica > b.modifica; });
    for (const CambioTariffa& c : successivi)
        r.p[size_t(c.parametro - 1)] = c.vecchio;
    return r;
}

} // namespace offertix::TariffeInVigore
