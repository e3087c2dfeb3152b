#include "history/confronto.h"

#include "core/parametri.h"

namespace offertix::Confronto {

namespace {

void confrontaRighe(const QString& tabella, const QStringList& colonne, const std::optional<Riga>& a,
                    const std::optional<Riga>& b, QList<Differenza>& esito) {
    for (const QString& c : colonne) {
        const std::optional<double> vecchio = a ? a->value(c) : std::nullopt;
        const std::optional<double> nuovo = b ? b->value(c) : std::nullopt;
        if (vecchio != nuovo)
            esito.append({tabella, c, vecchio, nuovo});
    }
}

std::optional<Riga> comeRiga(const std::optional<RigaParametri>& p) {
    if (!p)
        return std::nullopt;
    Riga r;
    for (int i = 0; i < NumeroParametri; ++i)
        r.insert(QStringLiteral("p%1").arg(i + 1), p->p[size_t(i)]);
    return r;
}

} // namespace

QList<Differenza> differenze(const CopiaRevisione& vecchia, const CopiaRevisione& nuova) {
    QList<Differenza> esito;
    confrontaRighe(QStringLiteral("Lavorazioni"), Archivio::colonne(Foglio::Lavorazioni), vecchia.lavorazioni,
                   nuova.lavorazioni, esito);
    confrontaRighe(QStringLiteral("Materiali"), Archivio::colonne(Foglio::Materiali), vecchia.materiali,
                   nuova.materiali, esito);
    confrontaRighe(QStringLiteral("Costi"), Archivio::colonne(Foglio::Costi), vecchia.costi, nuova.costi,
                   esito);
    QStringList parametri;
    for (int i = 1; i <= NumeroParametri; ++i)
        parametri << QStringLiteral("p%1").arg(i);
    confrontaRighe(QStringLiteral("Parametri"), parametri, comeRiga(vecchia.parametri),
                   comeRiga(nuova.parametri), esito);
    confrontaRighe(QStringLiteral("Totali"), Archivio::colonne(Foglio::Totali), vecchia.revisione.importi,
                   nuova.revisione.importi, esito);
    return esito;
}

QString didascalia(const Didascalie& didascalie, const QString& tabella, const QString& colonna) {
    if (tabella == QLatin1String("Parametri") && colonna.startsWith(QLatin1Char('p'))) {
        bool ok = false;
        const int n = colonna.mid(1).toInt(&ok);
        // The rate as the parameter sheet's messages name it, its row included.
        if (ok && n >= 1 && n <= NumeroParametri)
            return QStringLiteral("Parametri: ") + Parametri::nomeLeggibile(n);
    }
    const QString chiave = tabella + QLatin1Char('.') + colonna;
    return didascalie.value(chiave, chiave);
}

} // namespace offertix::Confronto
