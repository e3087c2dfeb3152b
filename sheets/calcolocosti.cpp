#include "sheets/calcolocosti.h"

namespace offertix::Costi {

std::optional<Guasto> calcola(Testi& testi, const std::optional<RigaParametri>& parametri,
                              StatoPreventivo& stato) {
    Calcolo c(testi, parametri);

    // The design cost: the rate first, so a missing parameter row stops before any field.
    const auto tariffa = c.parametro(21);
    if (!tariffa)
        return c.guasto();
    const auto ore = c.campo(QLatin1String(Ore.nome));
    if (!ore)
        return c.guasto();
    if (!c.scrivi(QLatin1String(Progettazione.nome), *tariffa * *ore))
        return c.guasto();

    // The mould's total cost reads the design cost back from the text just written.
    const auto progettazione = c.campo(QLatin1String(Progettazione.nome));
    if (!progettazione)
        return c.guasto();
    const double totale = (stato.CostoTotMateriali + stato.CostoLavorazione) + *progettazione;

    const auto percentualeCarrelli = c.campo(QLatin1String(Carrelli.nome));
    if (!percentualeCarrelli)
        return c.guasto();
    const double carrelli = (*percentualeCarrelli * totale) / 100;

    const auto percentualeAggiuntivi = c.campo(QLatin1String(Aggiuntivi.nome));
    if (!percentualeAggiuntivi)
        return c.guasto();
    const double aggiuntivi = (*percentualeAggiuntivi * totale) / 100;

    // An overflow anywhere above (total, either surcharge) makes this sum not finite.
    if (!c.scrivi(QLatin1String(Totale.nome), carrelli + aggiuntivi))
        return c.guasto();

    stato.CostoCarrelli = carrelli;
    stato.CostoAggiuntivi = aggiuntivi;
    return std::nullopt;
}

} // namespace offertix::Costi
