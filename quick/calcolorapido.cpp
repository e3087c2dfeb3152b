#include "quick/calcolorapido.h"

#include "core/numeri.h"
#include "core/statopreventivo.h"
#include "sheets/calcolocosti.h"
#include "sheets/calcololavorazioni.h"
#include "store/archivio.h"
#include "summary/riepilogo.h"
#include "ui/campi.h"

namespace offertix::Rapido {

namespace {

QString s(const char* testo) {
    return QLatin1String(testo);
}

// Every field of a sheet as its load leaves it: zero-filled.
Testi azzerati(int quanti) {
    Testi t;
    for (int n = 1; n <= quanti; ++n)
        t.insert(QStringLiteral("txt%1").arg(n), QStringLiteral("0"));
    return t;
}

// The machining fields of one half that the part and the rules give, as the estimator would
// type them and as the roughing acquisition derives the removed volume.
bool riempiMezzo(Calcolo& c, const Lavorazioni::CampiMezzo& campi, const cad::LatoParte& lato,
                 const Blocco& b, const RegoleRapido& regole) {
    // mm3 to the sheet's dm3, after the products in mm so that whole millimetres stay exact.
    const double grezzoMm3 = (b[0] * b[1]) * b[2];
    const double lavoratoMm3 = grezzoMm3 - lato.volumeMm3;
    if (!c.scrivi(s(campi.fresato.nome), regole.fresato) || !c.scrivi(s(campi.tornito.nome), regole.tornito) ||
        !c.scrivi(s(campi.profondita.nome), lato.altezzaMm) || !c.scrivi(s(campi.grezzo.nome), grezzoMm3 / 1e6) ||
        !c.scrivi(s(campi.lavorato.nome), lavoratoMm3 / 1e6))
        return false;
    const auto grezzo = c.campo(s(campi.grezzo.nome));
    const auto lavorato = grezzo ? c.campo(s(campi.lavorato.nome)) : std::nullopt;
    if (!lavorato || !c.scrivi(s(campi.calcolato.nome), *grezzo - *lavorato))
        return false;
    // mm2 to dm2.
    if (!c.scrivi(s(campi.supRilavorare.nome), regole.rilavorare) ||
        !c.scrivi(s(campi.superficie.nome), lato.areaMm2 / 1e4))
        return false;
    // Nothing drilled: before and after drilling the machined volume, as its acquisition copies it.
    c.testi()[s(campi.grezzoForatura.nome)] = c.testi().value(s(campi.lavorato.nome));
    c.testi()[s(campi.lavoratoForatura.nome)] = c.testi().value(s(campi.lavorato.nome));
    return true;
}

// A published member: the number its field's text stands for, as the confirms read it.
bool leggi(Calcolo& c, const char* campo, double& membro) {
    const auto v = c.campo(s(campo));
    if (v)
        membro = *v;
    return v.has_value();
}

} // namespace

Blocco blocco(const cad::LatoParte& lato, const RegoleRapido& regole) {
    return {lato.ingombroMm[0] + 2 * regole.muro, lato.ingombroMm[1] + 2 * regole.muro,
            lato.altezzaMm + regole.fondo};
}

std::optional<Fallimento> calcola(const cad::MisureRapide& misure, const RegoleRapido& regole,
                                  const std::optional<RigaParametri>& parametri, Preventivo& e) {
    e = Preventivo{};
    e.bloccoMatrice = blocco(misure.matrice, regole);
    e.bloccoPunzone = blocco(misure.punzone, regole);
    StatoPreventivo stato;

    // Machining: filled, calculated and published as its confirm does.
    e.lavorazioni = azzerati(35);
    {
        Calcolo c(e.lavorazioni);
        if (!riempiMezzo(c, Lavorazioni::Matrice, misure.matrice, e.bloccoMatrice, regole) ||
            !riempiMezzo(c, Lavorazioni::Punzone, misure.punzone, e.bloccoPunzone, regole))
            return Fallimento{Foglio::Lavorazioni, *c.guasto()};
    }
    if (auto g = Lavorazioni::calcola(e.lavorazioni, parametri))
        return Fallimento{Foglio::Lavorazioni, *g};
    if (auto g = Campi::riga(e.lavorazioni, Archivio::colonne(Foglio::Lavorazioni), e.rigaLavorazioni))
        return Fallimento{Foglio::Lavorazioni, *g};
    {
        Calcolo c(e.lavorazioni);
        if (!leggi(c, Lavorazioni::TotaleStampo.nome, stato.CostoLavorazione) ||
            !leggi(c, Lavorazioni::Matrice.calcolato.nome, stato.VolCalcMatrice) ||
            !leggi(c, Lavorazioni::Punzone.calcolato.nome, stato.VolCalcPunzone) ||
            !leggi(c, Lavorazioni::Punzone.grezzo.nome, stato.VolGrezzoPunzone) ||
            !leggi(c, Lavorazioni::Matrice.grezzo.nome, stato.VolGrezzoMatrice))
            return Fallimento{Foglio::Lavorazioni, *c.guasto()};
    }

    // Materials: opened on what the machining published, with the sheet's own choices.
    e.materiali = azzerati(23);
    e.materiali[s(Materiali::VolumeMatrice.nome)] =
        Numeri::mostra(stato.VolGrezzoMatrice).value_or(QString());
    e.materiali[s(Materiali::VolumePunzone.nome)] =
        Numeri::mostra(stato.VolGrezzoPunzone).value_or(QString());
    if (auto g =
            Materiali::calcola(e.materiali, parametri, stato.VolCalcMatrice, stato.VolCalcPunzone, e.membri))
        return Fallimento{Foglio::Materiali, *g};
    Materiali::Totali totali;
    if (auto g = Materiali::totali(e.materiali, totali))
        return Fallimento{Foglio::Materiali, *g};
    QStringList colonne;
    for (const Materiali::Campo* c : Materiali::TuttiICampi)
        colonne << s(c->colonna);
    if (auto g = Campi::riga(e.materiali, colonne, e.rigaMateriali))
        return Fallimento{Foglio::Materiali, *g};
    e.rigaMateriali.insert(QStringLiteral("p1"), e.membri.P1);
    e.rigaMateriali.insert(QStringLiteral("p2"), e.membri.P2);
    e.rigaMateriali.insert(QStringLiteral("p3"),
                           e.membri.P3 ? std::optional<double>(*e.membri.P3) : std::nullopt);
    stato.CostoTotMateriali = totali.CostoTotMateriali;
    stato.CostoMateriali = totali.CostoMateriali;
    stato.CostoPortastampo = totali.CostoPortastampo;
    stato.CostoNormalizzati = totali.CostoNormalizzati;
    stato.CostoIniezione = totali.CostoIniezione;
    stato.CostoTrattamenti = totali.CostoTrattamenti;

    // Additional costs: every field 0, as the sheet opens for a model with no row.
    e.costi = azzerati(5);
    if (auto g = Costi::calcola(e.costi, parametri, stato))
        return Fallimento{Foglio::Costi, *g};
    if (auto g = Campi::riga(e.costi, Archivio::colonne(Foglio::Costi), e.rigaCosti))
        return Fallimento{Foglio::Costi, *g};
    {
        Calcolo c(e.costi);
        if (!leggi(c, Costi::Progettazione.nome, stato.CostoProgettazione))
            return Fallimento{Foglio::Costi, *c.guasto()};
    }

    // The summary, refreshed from what the three confirms published.
    if (auto g = Riepilogo::aggiorna(stato, e.riepilogo))
        return Fallimento{Foglio::Totali, *g};
    if (auto g = Campi::riga(e.riepilogo, Archivio::colonne(Foglio::Totali), e.rigaTotali))
        return Fallimento{Foglio::Totali, *g};
    return std::nullopt;
}

QString descrivi(const Fallimento& f) {
    const auto foglio = [&f] {
        switch (f.foglio) {
        case Foglio::Lavorazioni:
            return QStringLiteral("delle lavorazioni");
        case Foglio::Materiali:
            return QStringLiteral("dei materiali");
        case Foglio::Costi:
            return QStringLiteral("dei costi aggiuntivi");
        case Foglio::Totali:
            return QStringLiteral("del riepilogo");
        }
        return QString();
    }();
    return Campi::testo(f.guasto,
                        [&foglio](const QString& campo) { return campo + QLatin1Char(' ') + foglio; });
}

} // namespace offertix::Rapido
