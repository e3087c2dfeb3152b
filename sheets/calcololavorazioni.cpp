#include "sheets/calcololavorazioni.h"

#include "core/numeri.h"

#include <initializer_list>

namespace offertix::Lavorazioni {

namespace {

using Meta = CampiMezzo;

// The rates that serve both halves; the milling rate is chosen per half.
struct Tariffe {
    double p1, p2;
    Quantita p7;
};

QString n(const Campo& campo) {
    return QString::fromLatin1(campo.nome);
}

const QString Euro = QStringLiteral("€");
const QString Dm3 = QStringLiteral("dm3");
const QString Dm2 = QStringLiteral("dm2");
const QString Percento = QStringLiteral("%");

// Which depths the chosen milling rate serves, in the words of the parameter sheet's limits.
QString fascia(Calcolo& c, int banda, const Tariffe& t) {
    if (!c.traccia())
        return {};
    const auto mostra = [](double v) { return Numeri::mostra(v).value_or(QString()); };
    switch (banda) {
    case 4:
        return QStringLiteral("profondità fino a %1").arg(mostra(t.p1));
    case 5:
        return QStringLiteral("profondità fino a %1").arg(mostra(t.p2));
    default:
        return QStringLiteral("profondità oltre %1").arg(mostra(t.p2));
    }
}

// Roughing: the milled and turned shares of the removed volume at their rates.
bool sgrossatura(Calcolo& c, const Meta& m, const Tariffe& t) {
    const auto d = c.campo(n(m.profondita));
    if (!d)
        return false;
    // Only the rate the depth selects is read: an unset rate of another band does not matter.
    const int banda = bandaFresatura(*d, t.p1, t.p2);
    const auto r = c.tariffa(banda, QStringLiteral("€/dm3"), fascia(c, banda, t));
    if (!r)
        return false;
    const auto tornito = c.leggi(n(m.tornito), Percento);
    const auto volume = tornito ? c.leggi(n(m.calcolato), Dm3) : std::nullopt;
    const auto fresato = volume ? c.leggi(n(m.fresato), Percento) : std::nullopt;
    if (!fresato)
        return false;
    const Quantita cento = c.costante(100);
    const Quantita voltornito =
        c.formula(*tornito).per(*volume).diviso(cento).come(QStringLiteral("Vol tornito"), Dm3);
    const Quantita volfresato =
        c.formula(*fresato).per(*volume).diviso(cento).come(QStringLiteral("Vol fresato"), Dm3);
    const Quantita costoTornitura =
        c.formula(t.p7).per(voltornito).come(QStringLiteral("Costo tornitura"), Euro);
    const Quantita costoFresatura =
        c.formula(volfresato).per(*r).come(QStringLiteral("Costo fresatura"), Euro);
    return c.scrivi(n(m.costoSgrossatura), c.formula(costoFresatura).piu(costoTornitura), Euro);
}

bool finitura(Calcolo& c, const Meta& m) {
    const auto p8 = c.tariffa(8, QStringLiteral("€/dm2"));
    const auto quota = p8 ? c.leggi(n(m.supRilavorare), Percento) : std::nullopt;
    const auto superficie = quota ? c.leggi(n(m.superficie), Dm2) : std::nullopt;
    if (!superficie)
        return false;
    const Quantita rilavorata = c.formula(*quota)
                                    .per(*superficie)
                                    .diviso(c.costante(100))
                                    .come(QStringLiteral("Superficie da rilavorare"), Dm2);
    return c.scrivi(n(m.costoFinitura), c.formula(*p8).per(rilavorata), Euro);
}

bool foratura(Calcolo& c, const Meta& m) {
    const auto prima = c.leggi(n(m.grezzoForatura), Dm3);
    const auto dopo = prima ? c.leggi(n(m.lavoratoForatura), Dm3) : std::nullopt;
    if (!dopo || !c.scrivi(n(m.volForatura), c.formula(*prima).meno(*dopo), Dm3))
        return false;
    // The cost is taken from the drilled volume as just shown.
    const auto volume = c.leggi(n(m.volForatura), Dm3);
    const auto p10 = volume ? c.tariffa(10, QStringLiteral("€/dm3")) : std::nullopt;
    return p10 && c.scrivi(n(m.costoForatura), c.formula(*volume).per(*p10), Euro);
}

bool erosione(Calcolo& c, const Meta& m) {
    const auto ore = c.leggi(n(m.tempo), QStringLiteral("ore"));
    const auto p9 = ore ? c.tariffa(9, QStringLiteral("€/ora")) : std::nullopt;
    return p9 && c.scrivi(n(m.costoErosione), c.formula(*ore).per(*p9), Euro);
}

// ((a + b) + c) + d, left to right, from the texts as shown.
bool somma(Calcolo& c, std::initializer_list<const Campo*> addendi, const Campo& risultato) {
    std::optional<Formula> totale;
    for (const Campo* a : addendi) {
        const auto v = c.leggi(n(*a), Euro);
        if (!v)
            return false;
        if (totale)
            totale->piu(*v);
        else
            totale = c.formula(*v);
    }
    return totale && c.scrivi(n(risultato), *totale, Euro);
}

bool totale(Calcolo& c, const Meta& m) {
    return somma(c, {&m.costoSgrossatura, &m.costoFinitura, &m.costoForatura, &m.costoErosione}, m.totale);
}

} // namespace

int bandaFresatura(double profondita, double p1, double p2) {
    if (profondita <= p1)
        return 4;
    if (profondita <= p2)
        return 5;
    return 6;
}

std::optional<Guasto> calcola(Testi& testi, const std::optional<RigaParametri>& parametri) {
    return calcolaTracciato(testi, parametri, nullptr);
}

std::optional<Guasto> calcolaTracciato(Testi& testi, const std::optional<RigaParametri>& parametri,
                                       Traccia* traccia) {
    Calcolo c(testi, parametri, traccia);
    const auto fallito = [&c] { return c.guasto(); };

    // The band limits and the turning rate. The third limit is not read: above the second
    // limit every depth takes the third rate, so it cannot change a result.
    const auto p1 = c.parametro(1);
    const auto p2 = p1 ? c.parametro(2) : std::nullopt;
    const auto p7 = p2 ? c.tariffa(7, QStringLiteral("€/dm3")) : std::nullopt;
    if (!p7)
        return fallito();
    const Tariffe t{*p1, *p2, *p7};

    if (!sgrossatura(c, Matrice, t) || !finitura(c, Matrice) || !foratura(c, Matrice) ||
        !erosione(c, Matrice))
        return fallito();
    if (!sgrossatura(c, Punzone, t) || !finitura(c, Punzone) || !foratura(c, Punzone) ||
        !erosione(c, Punzone))
        return fallito();
    if (!totale(c, Matrice) || !totale(c, Punzone) ||
        !somma(c, {&Matrice.totale, &Punzone.totale}, TotaleStampo))
        return fallito();
    return std::nullopt;
}

} // namespace offertix::Lavorazioni
