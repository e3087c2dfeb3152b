#pragma once
// A whole quote computed with the program's own calculation functions, the way the three sheets
// and the summary compute it: from what the estimator types and the parameter row to the rows
// each sheet stores and the eleven amounts. Used to store a quote as the windows would, and to
// recompute a revision from its frozen copies.

#include "core/numeri.h"
#include "sheets/calcolocosti.h"
#include "sheets/calcololavorazioni.h"
#include "sheets/calcolomateriali.h"
#include "store/archivio.h"
#include "summary/riepilogo.h"

#include <optional>

namespace offertix::Prova {

struct Preventivo {
    Riga lavorazioni, materiali, costi, totali;
    bool ok = false;
};

inline Testi testiDa(const Riga& riga, int campi) {
    Testi t;
    for (int n = 1; n <= campi; ++n) {
        const auto v = riga.value(QStringLiteral("v%1").arg(n));
        t.insert(QStringLiteral("txt%1").arg(n), v ? Numeri::mostra(*v).value_or(QString()) : QString());
    }
    return t;
}

inline Riga rigaDa(const Testi& testi, const QStringList& colonne) {
    Riga r;
    for (const QString& c : colonne)
        if (c.startsWith(QLatin1Char('v')))
            r.insert(c, Numeri::leggi(testi.value(QStringLiteral("txt") + c.mid(1))));
    return r;
}

// The chain from the three sheets' rows as typed (their result columns are recomputed) to the
// summary: machining, materials with the machining's published volumes, additional costs, summary.
inline Preventivo calcola(const Riga& lavorazioni, const Riga& materiali, const Riga& costi,
                          const std::optional<RigaParametri>& parametri) {
    Preventivo p;
    Testi lav = testiDa(lavorazioni, 35);
    if (Lavorazioni::calcola(lav, parametri))
        return p;
    const double volCalcMatrice = *Numeri::leggi(lav.value(QStringLiteral("txt6")));
    const double volCalcPunzone = *Numeri::leggi(lav.value(QStringLiteral("txt22")));
    StatoPreventivo stato;
    stato.CostoLavorazione = *Numeri::leggi(lav.value(QStringLiteral("txt35")));

    Testi mat = testiDa(materiali, 23);
    Materiali::Membri membri;
    membri.P1 = materiali.value(QStringLiteral("p1"));
    membri.P2 = materiali.value(QStringLiteral("p2"));
    const auto p3 = materiali.value(QStringLiteral("p3"));
    membri.P3 = p3 ? std::optional<qint32>(qint32(*p3)) : std::nullopt;
    Materiali::Totali tot;
    if (Materiali::calcola(mat, parametri, volCalcMatrice, volCalcPunzone, membri) ||
        Materiali::totali(mat, tot))
        return p;
    stato.CostoTotMateriali = tot.CostoTotMateriali;
    stato.CostoMateriali = tot.CostoMateriali;
    stato.CostoPortastampo = tot.CostoPortastampo;
    stato.CostoNormalizzati = tot.CostoNormalizzati;
    stato.CostoIniezione = tot.CostoIniezione;
    stato.CostoTrattamenti = tot.CostoTrattamenti;

    Testi cos = testiDa(costi, 5);
    if (Costi::calcola(cos, parametri, stato))
        return p;
    stato.CostoProgettazione = *Numeri::leggi(cos.value(QStringLiteral("txt2")));

    Testi riep;
    if (Riepilogo::aggiorna(stato, riep))
        return p;
    p.lavorazioni = rigaDa(lav, Archivio::colonne(Foglio::Lavorazioni));
    p.materiali = rigaDa(mat, Archivio::colonne(Foglio::Materiali));
    for (const char* c : {"p1", "p2", "p3"})
        p.materiali.insert(QLatin1String(c), materiali.value(QLatin1String(c)));
    p.costi = rigaDa(cos, Archivio::colonne(Foglio::Costi));
    p.totali = rigaDa(riep, Archivio::colonne(Foglio::Totali));
    p.ok = true;
    return p;
}

// What an estimator types on the three sheets for a small mould.
inline Riga lavorazioniTipiche() {
    Riga r;
    for (const QString& c : Archivio::colonne(Foglio::Lavorazioni))
        r.insert(c, 0.0);
    const std::pair<int, double> dati[] = {{1, 60}, {2, 40}, {3, 100}, {4, 12},   {5, 7},   {6, 5},
                                           {8, 20}, {9, 10}, {11, 8},  {12, 7.5}, {15, 2},  {18, 100},
                                           {20, 9}, {21, 7}, {22, 2},  {24, 20},  {32, 1.5}};
    for (const auto& [n, v] : dati)
        r.insert(QStringLiteral("v%1").arg(n), v);
    return r;
}

inline Riga materialiTipici() {
    Riga r;
    for (const QString& c : Archivio::colonne(Foglio::Materiali))
        r.insert(c, 0.0);
    r.insert(QStringLiteral("v1"), 12.0);
    r.insert(QStringLiteral("v7"), 9.0);
    r.insert(QStringLiteral("v14"), 8.0);
    r.insert(QStringLiteral("v16"), 120.0);
    r.insert(QStringLiteral("v17"), 300.0);
    r.insert(QStringLiteral("p1"), 1.0);
    r.insert(QStringLiteral("p2"), 2.0);
    r.insert(QStringLiteral("p3"), 2.0);
    return r;
}

inline Riga costiTipici() {
    Riga r;
    r.insert(QStringLiteral("v1"), 10.0);
    r.insert(QStringLiteral("v3"), 5.0);
    r.insert(QStringLiteral("v4"), 10.0);
    return r;
}

// Stores a quote as the windows do: the three sheets' rows, then the summary (Totali).
inline bool conferma(Archivio& a, qint32 codice, const Preventivo& p) {
    return p.ok && a.salvaRiga(Foglio::Lavorazioni, codice, p.lavorazioni) &&
           a.salvaRiga(Foglio::Materiali, codice, p.materiali) &&
           a.salvaRiga(Foglio::Costi, codice, p.costi) && a.salvaRiga(Foglio::Totali, codice, p.totali);
}

} // namespace offertix::Prova
