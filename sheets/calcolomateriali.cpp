#include "sheets/calcolomateriali.h"

#include <cmath>

namespace offertix::Materiali {

namespace {

QString txt(const Campo& campo) {
    return QLatin1String(campo.nome);
}

const QString Euro = QStringLiteral("€");
const QString Dm3 = QStringLiteral("dm3");

// What a field holds, for its operands: the volumes in dm3, the count of ejectors bare, the rest
// in euro.
QString unita(const Campo& campo) {
    if (&campo == &Estrattori)
        return {};
    return qstrncmp(campo.didascalia, "Volume", 6) == 0 ? Dm3 : Euro;
}

std::optional<Quantita> leggi(Calcolo& c, const Campo& campo) {
    return c.leggi(txt(campo), unita(campo));
}

bool scrivi(Calcolo& c, const Campo& campo, const Formula& formula) {
    return c.scrivi(txt(campo), formula, unita(campo));
}

// parse field × parameter pN, read in this order; false when either or the result fails.
bool perParametro(Calcolo& c, const Campo& risultato, const Campo& campo, int parametro,
                  const QString& unitaTariffa) {
    const auto v = leggi(c, campo);
    if (!v)
        return false;
    const auto p = c.tariffa(parametro, unitaTariffa);
    return p && scrivi(c, risultato, c.formula(*v).per(*p));
}

// parse field × the mould-base factor.
bool portastampo(Calcolo& c, const Campo& risultato, const Campo& campo) {
    const auto v = leggi(c, campo);
    return v && scrivi(c, risultato, c.formula(*v).per(c.costante(FattorePortastampo)));
}

// (parse field × pA) × pB: a raw block or a mould base priced by density and price per kg.
bool costoMassa(Calcolo& c, const Campo& risultato, const Campo& volume, int densita, int prezzo) {
    const auto v = leggi(c, volume);
    if (!v)
        return false;
    const auto d = c.tariffa(densita, QStringLiteral("kg/dm3"));
    if (!d)
        return false;
    const auto p = c.tariffa(prezzo, QStringLiteral("€/kg"));
    return p && scrivi(c, risultato, c.formula(*v).per(*d).per(*p));
}

// The sum of the fields, left to right, written into the result field.
bool somma(Calcolo& c, const Campo& risultato, std::initializer_list<const Campo*> addendi) {
    std::optional<Formula> totale;
    for (const Campo* n : addendi) {
        const auto v = leggi(c, *n);
        if (!v)
            return false;
        if (totale)
            totale->piu(*v);
        else
            totale = c.formula(*v);
    }
    return totale && scrivi(c, risultato, *totale);
}

// The machining volume of a mould-base seat: the computed roughing volume times the parting
// coefficient, p19 for a flat parting (the member equals 1) and p20 for any other.
bool volumeSede(Calcolo& c, const Campo& risultato, double volume, const char* mezzo,
                const std::optional<double>& chiusura) {
    const bool piana = chiusura && *chiusura == 1.0;
    const auto coefficiente = c.tariffa(piana ? 19 : 20, {});
    if (!coefficiente)
        return false;
    // The volume the machining sheet's acquisitions read from the CAD (or a part file).
    // The names are made only for a trace: without one the reading is the bare number.
    const bool matrice = qstrcmp(mezzo, "Matrice") == 0;
    const Quantita letto =
        c.traccia()
            ? c.dato(volume,
                     {Origine::Tipo::Lettura,
                      matrice ? QStringLiteral("VolCalcMatrice") : QStringLiteral("VolCalcPunzone"), 0},
                     matrice ? QStringLiteral("Volume sgrossato della matrice, letto dal CAD o da file")
                             : QStringLiteral("Volume sgrossato del punzone, letto dal CAD o da file"),
                     Dm3)
            : Quantita{volume, -1};
    return scrivi(c, risultato, c.formula(letto).per(*coefficiente));
}

bool iniezione(Calcolo& c, const std::optional<qint32>& P3) {
    if (!P3 || *P3 < 1 || *P3 > 3)
        return true;
    // The parameter's own text, with no arithmetic: the cost as the rate shows it.
    const auto costo = c.tariffa(14 + *P3, Euro);
    return costo && scrivi(c, CostoIniezione, c.formula(*costo));
}

} // namespace

std::optional<Guasto> calcola(Testi& testi, const std::optional<RigaParametri>& parametri,
                              double volCalcMatrice, double volCalcPunzone, const Membri& membri) {
    return calcolaTracciato(testi, parametri, volCalcMatrice, volCalcPunzone, membri, nullptr);
}

std::optional<Guasto> calcolaTracciato(Testi& testi, const std::optional<RigaParametri>& parametri,
                                       double volCalcMatrice, double volCalcPunzone, const Membri& membri,
                                       Traccia* traccia) {
    for (auto it = testi.begin(); it != testi.end(); ++it)
        if (it.key().startsWith(QLatin1String("txt")) && it.value().isEmpty())
            it.value() = QStringLiteral("0");

    // The rates come first: without a parameter row nothing is computed.
    if (!parametri)
        return Guasto{Guasto::Tipo::ParametriAssenti, {}, 0, {}};

    Calcolo c(testi, parametri, traccia);
    const bool riuscito =
        // The die: raw block, its mould base, the machining of the seat.
        costoMassa(c, CostoGrezzoMatrice, VolumeMatrice, 11, 12) &&
        portastampo(c, VolumePortamatrice, VolumeMatrice) &&
        costoMassa(c, CostoMaterialePortamatrice, VolumePortamatrice, 13, 14) &&
        volumeSede(c, VolumeSedeMatrice, volCalcMatrice, "Matrice", membri.P1) &&
        perParametro(c, CostoSedeMatrice, VolumeSedeMatrice, 5, QStringLiteral("€/dm3")) &&
        // The punch, built the same way.
        costoMassa(c, CostoGrezzoPunzone, VolumePunzone, 11, 12) &&
        portastampo(c, VolumePortapunzone, VolumePunzone) &&
        costoMassa(c, CostoMaterialePortapunzone, VolumePortapunzone, 13, 14) &&
        volumeSede(c, VolumeSedePunzone, volCalcPunzone, "Punzone", membri.P2) &&
        perParametro(c, CostoSedePunzone, VolumeSedePunzone, 5, QStringLiteral("€/dm3")) &&
        // Injection, ejectors, treatments and standard parts.
        iniezione(c, membri.P3) && perParametro(c, CostoEstrattori, Estrattori, 18, Euro) &&
        somma(c, TotaleNormalizzati,
              {&CostoEstrattori, &CostoIniezione, &CostoTrattamenti, &CostoNormalizzati}) &&
        // The totals, each from the texts just written.
        somma(c, CostoPortamatrice, {&CostoMaterialePortamatrice, &CostoSedeMatrice}) &&
        somma(c, TotaleMatrice, {&CostoGrezzoMatrice, &CostoPortamatrice}) &&
        somma(c, CostoPortapunzone, {&CostoMaterialePortapunzone, &CostoSedePunzone}) &&
        somma(c, TotalePunzone, {&CostoGrezzoPunzone, &CostoPortapunzone}) &&
        somma(c, TotaleMateriali, {&TotaleMatrice, &TotalePunzone, &TotaleNormalizzati});
    if (riuscito)
        return std::nullopt;
    return c.guasto();
}

std::optional<Guasto> costoIniezione(Testi& testi, const std::optional<RigaParametri>& parametri,
                                     const std::optional<qint32>& P3) {
    Calcolo c(testi, parametri);
    if (iniezione(c, P3))
        return std::nullopt;
    return c.guasto();
}

std::optional<Guasto> totali(const Testi& testi, Totali& totali) {
    return totaliTracciato(testi, totali, nullptr);
}

std::optional<Guasto> totaliTracciato(const Testi& testi, Totali& totali, Traccia* traccia) {
    Testi copia = testi;
    Calcolo c(copia, std::nullopt, traccia);
    std::optional<Guasto> guasto;
    // Each member is the sum of its fields; an infinite sum is refused like any result, so
    // nothing that cannot be shown is ever published.
    auto somma = [&](double& membro, const char* nome, const char* didascalia,
                     std::initializer_list<const Campo*> campi) {
        std::optional<Formula> totale;
        for (const Campo* n : campi) {
            const auto v = leggi(c, *n);
            if (!v) {
                guasto = c.guasto();
                return false;
            }
            if (totale)
                totale->piu(*v);
            else
                totale = c.formula(*v);
        }
        if (!std::isfinite(totale->valore())) {
            guasto = Guasto{Guasto::Tipo::FuoriScala, txt(**campi.begin()), 0, {}};
            return false;
        }
        membro = c.traccia()
                     ? totale->pubblica(QLatin1String(nome), QString::fromUtf8(didascalia), Euro).valore
                     : totale->valore();
        return true;
    };
    Totali t;
    const bool riuscito =
        somma(t.CostoTotMateriali, "CostoTotMateriali", "Costo totale materiali", {&TotaleMateriali}) &&
        somma(t.CostoMateriali, "CostoMateriali", "Costo materiale di matrice e punzone",
              {&CostoGrezzoMatrice, &CostoGrezzoPunzone}) &&
        somma(t.CostoPortastampo, "CostoPortastampo", "Costo portamatrice e portapunzone",
              {&CostoPortamatrice, &CostoPortapunzone}) &&
        somma(t.CostoNormalizzati, "CostoNormalizzati", "Costo estrattori e normalizzati",
              {&CostoEstrattori, &CostoNormalizzati}) &&
        somma(t.CostoIniezione, "CostoIniezione", "Costo iniezione", {&CostoIniezione}) &&
        somma(t.CostoTrattamenti, "CostoTrattamenti", "Costo trattamenti termici", {&CostoTrattamenti});
    if (!riuscito)
        return guasto;
    totali = t;
    return std::nullopt;
}

} // namespace offertix::Materiali
