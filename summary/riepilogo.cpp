#include "summary/riepilogo.h"

#include <array>

namespace offertix::Riepilogo {

namespace {

// The eight cost items, in the order of their rows, and the surcharges: each a member that a
// sheet published, and how a trace names where it came from.
struct Voce {
    double StatoPreventivo::*membro;
    const char* nome;
    const char* provenienza;
};
constexpr std::array<Voce, 9> Voci = {{
    {&StatoPreventivo::CostoLavorazione, "CostoLavorazione",
     "Costo totale lavorazione stampo (dalle lavorazioni)"},
    {&StatoPreventivo::CostoProgettazione, "CostoProgettazione",
     "Costo progettazione (dai costi aggiuntivi)"},
    {&StatoPreventivo::CostoMateriali, "CostoMateriali",
     "Costo materiale di matrice e punzone (dai materiali)"},
    {&StatoPreventivo::CostoPortastampo, "CostoPortastampo",
     "Costo portamatrice e portapunzone (dai materiali)"},
    {&StatoPreventivo::CostoNormalizzati, "CostoNormalizzati",
     "Costo estrattori e normalizzati (dai materiali)"},
    {&StatoPreventivo::CostoIniezione, "CostoIniezione", "Costo iniezione (dai materiali)"},
    {&StatoPreventivo::CostoCarrelli, "CostoCarrelli", "Costo carrelli (dai costi aggiuntivi)"},
    {&StatoPreventivo::CostoTrattamenti, "CostoTrattamenti", "Costo trattamenti termici (dai materiali)"},
    {&StatoPreventivo::CostoAggiuntivi, "CostoAggiuntivi", "Costi aggiuntivi (dai costi aggiuntivi)"},
}};

Quantita pubblicato(Calcolo& c, const StatoPreventivo& stato, const Voce& voce) {
    if (!c.traccia())
        return c.dato(stato.*voce.membro, {}, {}, {});
    return c.dato(stato.*voce.membro, {Origine::Tipo::Pubblicato, QLatin1String(voce.nome), 0},
                  QString::fromUtf8(voce.provenienza), QStringLiteral("€"));
}

} // namespace

std::optional<Guasto> aggiorna(const StatoPreventivo& stato, Testi& testi) {
    return aggiornaTracciato(stato, testi, nullptr);
}

std::optional<Guasto> aggiornaTracciato(const StatoPreventivo& stato, Testi& testi, Traccia* traccia) {
    // The summary reads no parameter.
    Calcolo c(testi, std::nullopt, traccia);
    const QString euro = QStringLiteral("€");
    auto nome = [](int n) { return QStringLiteral("txt%1").arg(n); };

    for (int i = 0; i < 8; ++i)
        if (!c.scrivi(nome(i + 1), c.formula(pubblicato(c, stato, Voci[size_t(i)])), euro))
            return c.guasto();

    // The total reads the texts just written, so it is the sum of what the user sees.
    Formula totale = c.somma();
    for (int i = 1; i <= 8; ++i) {
        const auto voce = c.leggi(nome(i), euro);
        if (!voce)
            return c.guasto();
        totale.piu(*voce);
    }
    if (!c.scrivi(nome(9), totale, euro) ||
        !c.scrivi(nome(10), c.formula(pubblicato(c, stato, Voci[8])), euro))
        return c.guasto();

    const auto stampo = c.leggi(nome(9), euro);
    const auto aggiuntivi = c.leggi(nome(10), euro);
    if (!stampo || !aggiuntivi)
        return c.guasto();
    if (!c.scrivi(nome(11), c.formula(*stampo).piu(*aggiuntivi), euro))
        return c.guasto();
    return std::nullopt;
}

} // namespace offertix::Riepilogo
