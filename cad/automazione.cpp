#include "cad/automazione.h"

namespace offertix::cad {

std::vector<std::optional<double>> Automazione::aree(Oggetto facce, qint32 n) {
    std::vector<std::optional<double>> risultato;
    risultato.reserve(size_t(std::max(n, 0)));
    for (qint32 i = 1; i <= n; ++i) {
        const auto f = faccia(facce, i);
        if (!f) {
            risultato.push_back(std::nullopt);
            continue;
        }
        risultato.push_back(area(*f));
        rilascia(*f);
    }
    return risultato;
}

} // namespace offertix::cad
