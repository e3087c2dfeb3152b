#include "sheets/calcolocosti.h"

namespace offertix::Costi {

std::optional<Guasto> calcola(Testi& testi, const std::optional<RigaParametri>& parametri,
                              StatoPreventivo& stato) {
    return calcolaTracciato(testi, parametri, stato, nullptr);
}

std::optional<Guasto> calcolaTracciato(Testi& testi, const std::optional<RigaParametri>& parametri,
                                       StatoPreventivo& stato, Traccia* traccia) {
    Calcolo c(testi, parametri, traccia);
    const QString euro = QStringLiteral("€");
    const QString percento = QStringLiteral("%");

    // The design cost: the rate first, so a missing parameter row stops before any field.
    const auto tariffa = c.tariffa(21, QStringLiteral("€/ora"));
    if (!tariffa)
        return c.guasto();
    const auto ore = c.leggi(QLatin1String(Ore.nome), QStringLiteral("ore"));
    if (!ore)
        return c.guasto();
    if (!c.scrivi(QLatin1String(Progettazione.nome), c.formula(*tariffa).per(*ore), euro))
        return c.guasto();

    // The mould's total cost reads the design cost back from the text just written.
    const auto progettazione = c.leggi(QLatin1String(Progettazione.nome), euro);
    if (!progettazione)
        return c.guasto();
    const Quantita materiali =
        c.dato(stato.CostoTotMateriali, {Origine::Tipo::Pubblicato, QStringLiteral("CostoTotMateriali"), 0},
               QStringLiteral("Costo totale materiali (dai materiali)"), euro);
    const Quantita lavorazione =
        c.dato(stato.CostoLavorazione, {Origine::Tipo::Pubblicato, QStringLiteral("CostoLavorazione"), 0},
               QStringLiteral("Costo totale lavorazione stampo (dalle lavorazioni)"), euro);
    const Quantita totale = c.formula(materiali)
                                .piu(lavorazione)
                                .piu(*progettazione)
                                .come(QStringLiteral("Costo dello stampo"), euro);

    const auto percentualeCarrelli = c.leggi(QLatin1String(Carrelli.nome), percento);
    if (!percentualeCarrelli)
        return c.guasto();
    const Quantita cento = c.costante(100);
    const Quantita carrelli = c.formula(*percentualeCarrelli)
                                  .per(totale)
                                  .diviso(cento)
                                  .come(QStringLiteral("Costo carrelli"), euro);

    const auto percentualeAggiuntivi = c.leggi(QLatin1String(Aggiuntivi.nome), percento);
    if (!percentualeAggiuntivi)
        return c.guasto();
    const Quantita aggiuntivi = c.formula(*percentualeAggiuntivi)
                                    .per(totale)
                                    .diviso(cento)
                                    .come(QStringLiteral("Costo aggiuntivi"), euro);

    // An overflow anywhere above (total, either surcharge) makes this sum not finite.
    if (!c.scrivi(QLatin1String(Totale.nome), c.formula(carrelli).piu(aggiuntivi), euro))
        return c.guasto();

    stato.CostoCarrelli = carrelli.valore;
    stato.CostoAggiuntivi = aggiuntivi.valore;
    return std::nullopt;
}

} // namespace offertix::Costi
