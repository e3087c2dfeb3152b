// Archivio's operations for the register window: the list with customer, total and date, the
// copy of a model with every per-model row, and the rows of the export.

#include "store/archivio.h"
#include "store/archiviointerno.h"
#include "store/motore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <limits>
#include <vector>

namespace offertix {

namespace {

// A kept statement is reset once read: on a file an unfinished read holds its lock.
struct Finisci {
    QSqlQuery& q;
    ~Finisci() { q.finish(); }
};

// The per-model tables in the order the export shows them, after the model's own columns.
const char* const TabelleEsportate[] = {"Offerta", "Conferme", "Lavorazioni", "Materiali", "Costi", "Totali"};

// Offerta's columns that the export carries (the print option "dettagliato" is no figure).
const QStringList& colonneOffertaEsportate() {
    static const QStringList c = {QStringLiteral("cliente"), QStringLiteral("riferimento"),
                                  QStringLiteral("data"), QStringLiteral("validita"), QStringLiteral("note")};
    return c;
}

} // namespace

const QList<TabellaPerModello>& tabellePerModello() {
    static const QList<TabellaPerModello> elenco = {
        {"Costi", Archivio::colonne(Foglio::Costi)},
        {"Lavorazioni", Archivio::colonne(Foglio::Lavorazioni)},
        {"Materiali", Archivio::colonne(Foglio::Materiali)},
        {"Totali", Archivio::colonne(Foglio::Totali)},
        {"Offerta",
         {QStringLiteral("cliente"), QStringLiteral("riferimento"), QStringLiteral("data"),
          QStringLiteral("validita"), QStringLiteral("note"), QStringLiteral("dettagliato")}},
        {"Conferme", {QStringLiteral("data")}},
    };
    // The revisions, their frozen copies and their actual costs go with the model.
    static const QList<TabellaPerModello> conRevisioni = [] {
        QList<TabellaPerModello> tutte = elenco;
        for (const TabellaRevisione& t : tabelleRevisione()) {
            QStringList colonne{QStringLiteral("revisione")};
            for (const auto& c : t.colonne)
                colonne << c.nome;
            tutte.append({t.nome, colonne});
        }
        return tutte;
    }();
    return conRevisioni;
}

Esito<void> Archivio::leggiElenco(const LetturaElenco& lettura) const {
    // Each table is read straight through and matched by code by the caller: a join looks up
    // three indexes per model, which with a large register costs four times the reading itself.
    if (auto letto = m_motore->elenco(QSqlDatabase::database(m_connessione, false), lettura))
        return *letto;
    // Every row of one of the reads, handed to riga as it comes, as the engine's own path does.
    const auto leggi = [this](const QString& sql, const auto& riga) -> Esito<void> {
        QSqlQuery& q = istruzione(sql);
        const Finisci fine{q};
        if (!esegui(q))
            return errore(q);
        while (q.next())
            riga(q);
        if (q.lastError().isValid())
            return errore(q);
        return {};
    };
    auto esito = leggi(
        QStringLiteral("SELECT codice, descr FROM Modello ORDER BY %1").arg(m_motore->ordine()),
        [&](const QSqlQuery& q) { lettura.modello(qint32(q.value(0).toLongLong()), q.value(1).toString()); });
    if (esito)
        esito = leggi(QStringLiteral("SELECT codice, cliente FROM Offerta WHERE cliente IS NOT NULL"),
                      [&](const QSqlQuery& q) {
                          lettura.cliente(qint32(q.value(0).toLongLong()), q.value(1).toString());
                      });
    if (esito)
        esito = leggi(QStringLiteral("SELECT codice, v9 FROM Totali WHERE v9 IS NOT NULL"),
                      [&](const QSqlQuery& q) {
                          lettura.totale(qint32(q.value(0).toLongLong()), q.value(1).toDouble());
                      });
    if (esito)
        esito = leggi(QStringLiteral("SELECT codice, data FROM Conferme"), [&](const QSqlQuery& q) {
            lettura.conferma(qint32(q.value(0).toLongLong()), q.value(1).toString());
        });
    return esito;
}

Esito<int> Archivio::contaModelli() const {
    QSqlQuery& q = istruzione(QStringLiteral("SELECT COUNT(*) FROM Modello"));
    const Finisci fine{q};
    if (!esegui(q) || !q.next())
        return errore(q);
    return q.value(0).toInt();
}

Esito<std::optional<qint32>> Archivio::duplicaModello(qint32 codice) {
    std::optional<qint32> nuovo;
    const auto esito = inTransazione([&]() -> Esito<void> {
        QString descr;
        {
            QSqlQuery& q =
                istruzione(QStringLiteral("SELECT descr FROM Modello WHERE codice = ? ORDER BY %1 LIMIT 1")
                               .arg(m_motore->ordine()));
            const Finisci fine{q};
            if (!esegui(q, {codice}))
                return errore(q);
            if (!q.next())
                return q.lastError().isValid()
                           ? errore(q)
                           : Errore{QStringLiteral("il modello %1 non c'è più").arg(codice)};
            descr = q.value(0).toString() + QStringLiteral(" (copia)");
        }
        qint64 prossimo = 0;
        {
            QSqlQuery& q = istruzione(QStringLiteral("SELECT MAX(codice) FROM Modello"));
            const Finisci fine{q};
            if (!esegui(q) || !q.next())
                return errore(q);
            prossimo = q.value(0).toLongLong() + 1;
        }
        if (prossimo > std::numeric_limits<qint32>::max())
            return {}; // no free code: nothing written
        QSqlQuery& q = istruzione(QStringLiteral("INSERT INTO Modello (codice, descr) VALUES (?, ?)"));
        if (!esegui(q, {qint32(prossimo), descr}))
            return errore(q);
        for (const TabellaPerModello& t : tabellePerModello()) {
            const QString colonne = t.colonne.join(QStringLiteral(", "));
            QSqlQuery& r =
                istruzione(QStringLiteral("INSERT INTO %1 (codice, %2) SELECT ?, %2 FROM %1 WHERE codice = ?")
                               .arg(QLatin1String(t.nome), colonne));
            if (!esegui(r, {qint32(prossimo), codice}))
                return errore(r);
        }
        nuovo = qint32(prossimo);
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return nuovo;
}

QList<ColonnaEsportata> Archivio::colonneEsportate() {
    QList<ColonnaEsportata> c = {
        {QStringLiteral("Modello"), QStringLiteral("codice"), TipoValore::Intero},
        {QStringLiteral("Modello"), QStringLiteral("descr"), TipoValore::Testo},
    };
    for (const char* tabella : TabelleEsportate) {
        const QString nome = QLatin1String(tabella);
        if (nome == QLatin1String("Offerta")) {
            for (const QString& colonna : colonneOffertaEsportate())
                c.append({nome, colonna,
                          colonna == QLatin1String("validita") ? TipoValore::Intero : TipoValore::Testo});
            continue;
        }
        if (nome == QLatin1String("Conferme")) {
            c.append({nome, QStringLiteral("data"), TipoValore::DataOra});
            continue;
        }
        for (const TabellaPerModello& t : tabellePerModello()) {
            if (nome != QLatin1String(t.nome))
                continue;
            for (const QString& colonna : t.colonne) {
                // The option columns of Materiali hold small whole numbers.
                const bool intera =
                    nome == QLatin1String("Materiali") && colonna.startsWith(QLatin1Char('p'));
                c.append({nome, colonna, intera ? TipoValore::Intero : TipoValore::Numero});
            }
        }
    }
    return c;
}

Esito<void> Archivio::scorriEsportazione(
    const std::optional<QList<qint32>>& codici,
    const std::function<bool(const QVariantList& valori, QString& errore)>& riga) const {
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    const QList<ColonnaEsportata> colonne = colonneEsportate();
    QStringList scelte;
    for (const ColonnaEsportata& c : colonne)
        scelte << c.tabella + QLatin1Char('.') + c.colonna;
    const QString scelteEsportazione = m_motore->temporanee() + QStringLiteral(".ScelteEsportazione");
    QString da = codici ? scelteEsportazione +
                              QStringLiteral(" JOIN Modello ON Modello.codice = ScelteEsportazione.codice")
                        : QStringLiteral("Modello");
    for (const char* tabella : TabelleEsportate)
        da += QStringLiteral(" LEFT JOIN %1 ON %1.codice = Modello.codice").arg(QLatin1String(tabella));
    const QString ordine = codici ? QStringLiteral("ScelteEsportazione.posizione")
                                  : QStringLiteral("Modello.") + m_motore->ordine();

    QSqlQuery q(db);
    // The chosen models and their order go into a table of this connection only, so that one
    // query walks them; it holds nothing of the file and is emptied afterwards.
    struct Svuota {
        QSqlQuery& q;
        bool attiva = false;
        ~Svuota() {
            if (attiva)
                q.exec(svuota);
        }
        QString svuota;
    } svuota{q, false, QStringLiteral("DELETE FROM ") + scelteEsportazione};
    if (codici) {
        if (!q.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ScelteEsportazione "
                                   "(posizione INTEGER PRIMARY KEY, codice INTEGER NOT NULL)")) ||
            !q.exec(svuota.svuota))
            return errore(q);
        svuota.attiva = true;
        // A deferred transaction that writes only the temporary table takes no lock on the file.
        if (!q.exec(QStringLiteral("BEGIN")))
            return errore(q);
        q.prepare(QStringLiteral("INSERT INTO %1 (posizione, codice) VALUES (?, ?)").arg(scelteEsportazione));
        int posizione = 0;
        for (qint32 c : *codici) {
            q.bindValue(0, ++posizione);
            q.bindValue(1, c);
            if (!q.exec()) {
                const Errore e = errore(q);
                q.exec(QStringLiteral("ROLLBACK"));
                return e;
            }
        }
        if (!q.exec(QStringLiteral("COMMIT")))
            return errore(q);
    }
    QSqlQuery lettura(db);
    lettura.setForwardOnly(true);
    if (!lettura.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                          .arg(scelte.join(QStringLiteral(", ")), da, ordine)))
        return errore(lettura);
    QVariantList valori;
    valori.resize(colonne.size());
    QString motivo;
    while (lettura.next()) {
        for (int i = 0; i < colonne.size(); ++i) {
            const QVariant v = lettura.value(i);
            valori[i] = v.isNull() ? QVariant() : v;
        }
        if (!riga(valori, motivo))
            return Errore{motivo};
    }
    if (lettura.lastError().isValid())
        return errore(lettura);
    return {};
}

} // namespace offertix
