/*
 * Recomputes a revision by putting other rates into a copy of it and handing that copy to
 * Spiegazione. importi and totale are the two ways in; righe sorts the amounts back into sheet
 * rows, and cause compares totals under mixed sets of rates. Nothing is stored here and the
 * caller's copy is left unchanged.
 */
#include "rates/ricalcolo.h"

#include "history/spiegazione.h"

namespace offertix::Ricalcolo {

namespace {

CopiaRevisione conTariffe(const CopiaRevisione& copia, const RigaParametri& tariffe) {
    CopiaRevisione c = copia;
    RigaParametri p = tariffe;
    p.codice = 0;
    c.parametri = p;
    return c;
}

// An absent key means the total was not reached, which is kept apart from a total of 0.
std::optional<double> totaleDi(const QHash<QString, double>& importi) {
    const auto it = importi.constFind(QStringLiteral("Totali.v11"));
    return it == importi.cend() ? std::nullopt : std::optional<double>(*it);
}

// The frozen row with parameter n (1 .. 21) taken from da.
RigaParametri con(const RigaParametri& base, const RigaParametri& da, int n) {
    RigaParametri r = base;
    r.p[size_t(n - 1)] = da.p[size_t(n - 1)];
    return r;
}

Riga riga(const QHash<QString, double>& importi, const QString& tabella, const QStringList& colonne) {
    Riga r;
    for (const QString& c : colonne) {
        const auto it = importi.constFind(tabella + QLatin1Char('.') + c);
        // An amount not reached still gets its column, with an empty value, so the row has every
        // column asked for.
        r.insert(c, it == importi.cend() ? std::nullopt : std::optional<double>(*it));
    }
    return r;
}

} // namespace

QHash<QString, double> importi(const CopiaRevisione& copia, const RigaParametri& tariffe) {
    return Spiegazione::importi(conTariffe(copia, tariffe));
}

std::optional<double> totale(const CopiaRevisione& copia, const RigaParametri& tariffe) {
    return Spiegazione::totale(conTariffe(copia, tariffe));
}

std::optional<Righe> righe(const CopiaRevisione& copia, const RigaParametri& tariffe) {
    const QHash<QString, double> i = importi(copia, tariffe);
    // The summary total decides for all the sheets: without it no row is returned, even if some
    // sheets gave amounts.
    if (!totaleDi(i))
        return std::nullopt;
    Righe r;
    r.lavorazioni = riga(i, QStringLiteral("Lavorazioni"), Archivio::colonne(Foglio::Lavorazioni));
    r.costi = riga(i, QStringLiteral("Costi"), Archivio::colonne(Foglio::Costi));
    r.totali = riga(i, QStringLiteral("Totali"), Archivio::colonne(Foglio::Totali));
    r.materiali = riga(i, QStringLiteral("Materiali"), Archivio::colonne(Foglio::Materiali));
    // The sheet's three choices are no amounts: the frozen ones, as a confirm keeps them.
    for (const char* scelta : {"p1", "p2", "p3"})
        r.materiali.insert(QLatin1String(scelta),
                           copia.materiali ? copia.materiali->value(QLatin1String(scelta)) : std::nullopt);
    return r;
}

QList<int> diverse(const RigaParametri& a, const RigaParametri& b) {
    QList<int> n;
    for (int i = 0; i < NumeroParametri; ++i)
        if (a.p[size_t(i)] != b.p[size_t(i)])
            n << i + 1;
    return n;
}

QList<int> cause(const CopiaRevisione& copia, const RigaParametri& tariffe) {
    return cause(copia, tariffe, totale(copia, tariffe));
}

// dopo must be the total of this same copia at these same tariffe, since it is compared without
// being checked. A total that becomes unreachable, or reachable, counts as a change.
QList<int> cause(const CopiaRevisione& copia, const RigaParametri& tariffe,
                 const std::optional<double>& dopo) {
    if (!copia.parametri)
        return {};
    const RigaParametri& congelate = *copia.parametri;
    const QList<int> cambiate = diverse(congelate, tariffe);
    if (cambiate.isEmpty())
        return {};
    const std::optional<double> prima = totale(copia, congelate);
    if (cambiate.size() == 1)
        return prima != dopo ? cambiate : QList<int>{};
    QList<int> elenco;
    // Take a total of 100 + a * b, with a going from 0 to 2 and b from 5 to 6: prima is 100, dopo
    // 112. The new a alone gives 110, so a is listed. The new b alone still gives 100, but b kept
    // at 5 gives 110 instead of 112, so b is listed too. Each rate costs up to two recalculations.
    for (const int n : cambiate)
        if (totale(copia, con(congelate, tariffe, n)) != prima ||
            totale(copia, con(tariffe, congelate, n)) != dopo)
            elenco << n;
    return elenco;
}

} // namespace offertix::Ricalcolo
