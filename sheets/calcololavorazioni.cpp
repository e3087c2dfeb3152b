#include "sheets/calcololavorazioni.h"

#include <initializer_list>

namespace offertix::Lavorazioni {

namespace {

using Meta = CampiMezzo;

// The rates that serve both halves; the milling rate is chosen per half.
struct Tariffe {
    double p1, p2, p7;
};

QString n(const char* nome) {
    return QString::fromLatin1(nome);
}

// Roughing: the milled and turned shares of the removed volume at their rates.
bool sgrossatura(Calcolo& c, const Meta& m, const Tariffe& t) {
    const auto d = c.campo(n(m.profondita));
    if (!d)
        return false;
    // Only the rate the depth selects is read: an unset rate of another band does not matter.
    const auto r = c.parametro(bandaFresatura(*d, t.p1, t.p2));
    if (!r)
        return false;
    const auto tornito = c.campo(n(m.tornito));
    const auto volume = tornito ? c.campo(n(m.calcolato)) : std::nullopt;
    const auto fresato = volume ? c.campo(n(m.fresato)) : std::nullopt;
    if (!fresato)
        return false;
    const double voltornito = (*tornito * *volume) / 100;
    const double volfresato = (*fresato * *volume) / 100;
    const double costoTornitura = t.p7 * voltornito;
    const double costoFresatura = volfresato * *r;
    return c.scrivi(n(m.costoSgrossatura), costoFresatura + costoTornitura);
}

bool finitura(Calcolo& c, const Meta& m) {
    const auto p8 = c.parametro(8);
    const auto quota = p8 ? c.campo(n(m.supRilavorare)) : std::nullopt;
    const auto superficie = quota ? c.campo(n(m.superficie)) : std::nullopt;
    if (!superficie)
        return false;
    const double rilavorata = (*quota * *superficie) / 100;
    return c.scrivi(n(m.costoFinitura), *p8 * rilavorata);
}

bool foratura(Calcolo& c, const Meta& m) {
    const auto prima = c.campo(n(m.grezzoForatura));
    const auto dopo = prima ? c.campo(n(m.lavoratoForatura)) : std::nullopt;
    if (!dopo || !c.scrivi(n(m.volForatura), *prima - *dopo))
        return false;
    // The cost is taken from the drilled volume as just shown.
    const auto volume = c.campo(n(m.volForatura));
    const auto p10 = volume ? c.parametro(10) : std::nullopt;
    return p10 && c.scrivi(n(m.costoForatura), *volume * *p10);
}

bool erosione(Calcolo& c, const Meta& m) {
    const auto ore = c.campo(n(m.tempo));
    const auto p9 = ore ? c.parametro(9) : std::nullopt;
    return p9 && c.scrivi(n(m.costoErosione), *ore * *p9);
}

// ((a + b) + c) + d, left to right, from the texts as shown.
bool somma(Calcolo& c, std::initializer_list<const char*> addendi, const char* risultato) {
    std::optional<double> totale;
    for (const char* a : addendi) {
        const auto v = c.campo(n(a));
        if (!v)
            return false;
        totale = totale ? *totale + *v : *v;
    }
    return c.scrivi(n(risultato), totale.value_or(0));
}

bool totale(Calcolo& c, const Meta& m) {
    return somma(c, {m.costoSgrossatura, m.costoFinitura, m.costoForatura, m.costoErosione}, m.totale);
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
    Calcolo c(testi, parametri);
    const auto fallito = [&c] { return c.guasto(); };

    // The band limits and the turning rate. The third limit is not read: above the second
    // limit every depth takes the third rate, so it cannot change a result.
    const auto p1 = c.parametro(1);
    const auto p2 = p1 ? c.parametro(2) : std::nullopt;
    const auto p7 = p2 ? c.parametro(7) : std::nullopt;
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
        !somma(c, {Matrice.totale, Punzone.totale}, TotaleStampo))
        return fallito();
    return std::nullopt;
}

} // namespace offertix::Lavorazioni
