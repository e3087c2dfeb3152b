#include "sheets/calcolomateriali.h"

#include <cmath>

namespace offertix::Materiali {

namespace {

QString txt(const Campo& campo) {
    return QLatin1String(campo.nome);
}

// parse field × parameter pN, read in this order; false when either or the result fails.
bool perParametro(Calcolo& c, const Campo& risultato, const Campo& campo, int parametro) {
    const auto v = c.campo(txt(campo));
    if (!v)
        return false;
    const auto p = c.parametro(parametro);
    return p && c.scrivi(txt(risultato), *v * *p);
}

// parse field × the mould-base factor.
bool portastampo(Calcolo& c, const Campo& risultato, const Campo& campo) {
    const auto v = c.campo(txt(campo));
    return v && c.scrivi(txt(risultato), *v * FattorePortastampo);
}

// (parse field × pA) × pB: a raw block or a mould base priced by density and price per kg.
bool costoMassa(Calcolo& c, const Campo& risultato, const Campo& volume, int densita, int prezzo) {
    const auto v = c.campo(txt(volume));
    if (!v)
        return false;
    const auto d = c.parametro(densita);
    if (!d)
        return false;
    const auto p = c.parametro(prezzo);
    return p && c.scrivi(txt(risultato), *v * *d * *p);
}

// The sum of the fields, left to right, written into the result field.
bool somma(Calcolo& c, const Campo& risultato, std::initializer_list<const Campo*> addendi) {
    double totale = 0;
    bool primo = true;
    for (const Campo* n : addendi) {
        const auto v = c.campo(txt(*n));
        if (!v)
            return false;
        totale = primo ? *v : totale + *v;
        primo = false;
    }
    return c.scrivi(txt(risultato), totale);
}

// The machining volume of a mould-base seat: the computed roughing volume times the parting
// coefficient, p19 for a flat parting (the member equals 1) and p20 for any other.
bool volumeSede(Calcolo& c, const Campo& risultato, double volume, const std::optional<double>& chiusura) {
    const bool piana = chiusura && *chiusura == 1.0;
    const auto coefficiente = c.parametro(piana ? 19 : 20);
    return coefficiente && c.scrivi(txt(risultato), volume * *coefficiente);
}

bool iniezione(Calcolo& c, const std::optional<qint32>& P3) {
    if (!P3 || *P3 < 1 || *P3 > 3)
        return true;
    // The parameter's own text, with no arithmetic: the cost as the rate shows it.
    const auto costo = c.parametro(14 + *P3);
    return costo && c.scrivi(txt(CostoIniezione), *costo);
}

} // namespace

std::optional<Guasto> calcola(Testi& testi, const std::optional<RigaParametri>& parametri,
                              double volCalcMatrice, double volCalcPunzone, const Membri& membri) {
    for (auto it = testi.begin(); it != testi.end(); ++it)
        if (it.key().startsWith(QLatin1String("txt")) && it.value().isEmpty())
            it.value() = QStringLiteral("0");

    // The rates come first: without a parameter row nothing is computed.
    if (!parametri)
        return Guasto{Guasto::Tipo::ParametriAssenti, {}, 0, {}};

    Calcolo c(testi, parametri);
    const bool riuscito =
        // The die: raw block, its mould base, the machining of the seat.
        costoMassa(c, CostoGrezzoMatrice, VolumeMatrice, 11, 12) &&
        portastampo(c, VolumePortamatrice, VolumeMatrice) &&
        costoMassa(c, CostoMaterialePortamatrice, VolumePortamatrice, 13, 14) &&
        volumeSede(c, VolumeSedeMatrice, volCalcMatrice, membri.P1) &&
        perParametro(c, CostoSedeMatrice, VolumeSedeMatrice, 5) &&
        // The punch, built the same way.
        costoMassa(c, CostoGrezzoPunzone, VolumePunzone, 11, 12) &&
        portastampo(c, VolumePortapunzone, VolumePunzone) &&
        costoMassa(c, CostoMaterialePortapunzone, VolumePortapunzone, 13, 14) &&
        volumeSede(c, VolumeSedePunzone, volCalcPunzone, membri.P2) &&
        perParametro(c, CostoSedePunzone, VolumeSedePunzone, 5) &&
        // Injection, ejectors, treatments and standard parts.
        iniezione(c, membri.P3) && perParametro(c, CostoEstrattori, Estrattori, 18) &&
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
    Testi copia = testi;
    Calcolo c(copia);
    std::optional<Guasto> guasto;
    // Each member is the sum of its fields; an infinite sum is refused like any result, so
    // nothing that cannot be shown is ever published.
    auto leggi = [&](double& membro, std::initializer_list<const Campo*> campi) {
        double totale = 0;
        bool primo = true;
        for (const Campo* n : campi) {
            const auto v = c.campo(txt(*n));
            if (!v) {
                guasto = c.guasto();
                return false;
            }
            totale = primo ? *v : totale + *v;
            primo = false;
        }
        if (!std::isfinite(totale)) {
            guasto = Guasto{Guasto::Tipo::FuoriScala, txt(**campi.begin()), 0, {}};
            return false;
        }
        membro = totale;
        return true;
    };
    Totali t;
    const bool riuscito = leggi(t.CostoTotMateriali, {&TotaleMateriali}) &&
                          leggi(t.CostoMateriali, {&CostoGrezzoMatrice, &CostoGrezzoPunzone}) &&
                          leggi(t.CostoPortastampo, {&CostoPortamatrice, &CostoPortapunzone}) &&
                          leggi(t.CostoNormalizzati, {&CostoEstrattori, &CostoNormalizzati}) &&
                          leggi(t.CostoIniezione, {&CostoIniezione}) &&
                          leggi(t.CostoTrattamenti, {&CostoTrattamenti});
    if (!riuscito)
        return guasto;
    totali = t;
    return std::nullopt;
}

} // namespace offertix::Materiali
