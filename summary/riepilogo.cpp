#include "summary/riepilogo.h"

#include <array>

namespace offertix::Riepilogo {

std::optional<Guasto> aggiorna(const StatoPreventivo& stato, Testi& testi) {
    // The summary reads no parameter.
    Calcolo c(testi);
    const std::array<double, 8> voci = {
        stato.CostoLavorazione,  stato.CostoProgettazione, stato.CostoMateriali, stato.CostoPortastampo,
        stato.CostoNormalizzati, stato.CostoIniezione,     stato.CostoCarrelli,  stato.CostoTrattamenti};
    auto nome = [](int n) { return QStringLiteral("txt%1").arg(n); };

    for (int i = 0; i < 8; ++i)
        if (!c.scrivi(nome(i + 1), voci[size_t(i)]))
            return c.guasto();

    // The total reads the texts just written, so it is the sum of what the user sees.
    double totale = 0;
    for (int i = 1; i <= 8; ++i) {
        const auto voce = c.campo(nome(i));
        if (!voce)
            return c.guasto();
        totale += *voce;
    }
    if (!c.scrivi(nome(9), totale) || !c.scrivi(nome(10), stato.CostoAggiuntivi))
        return c.guasto();

    const auto stampo = c.campo(nome(9));
    const auto aggiuntivi = c.campo(nome(10));
    if (!stampo || !aggiuntivi)
        return c.guasto();
    if (!c.scrivi(nome(11), *stampo + *aggiuntivi))
        return c.guasto();
    return std::nullopt;
}

} // namespace offertix::Riepilogo
