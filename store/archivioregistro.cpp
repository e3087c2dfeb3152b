// Archivio's operations for the register window: the list with customer, total and date, the
// copy of a model with every per-model row, and the rows of the export.

#include "store/archivio.h"
#include "store/archiviointerno.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <limits>
#ifdef OFFERTIX_SQLITE_DIRETTO
#include <sqlite3.h>
#endif
#include <vector>

namespace offertix {

namespace {

Errore errore(const QSqlQuery& q) {
    return Errore{motivoSql(q.lastError(), q.driver() && q.driver()->dbmsType() == QSqlDriver::PostgreSQL)};
}

// A kept statement is reset once read: on a file an unfinished read holds its lock.
struct Finisci {
    QSqlQuery& q;
    ~Finisci() { q.finish(); }
};

struct TabellaAggiunta {
    const char* nome;
    const char* creazione;
};

const TabellaAggiunta Aggiunte[] = {
    {"Offerta", "CREATE TABLE Offerta (codice INTEGER NOT NULL UNIQUE, cliente TEXT, riferimento TEXT, data "
                "TEXT, validita INTEGER, note TEXT, dettagliato INTEGER)"},
    {"Conferme", "CREATE TABLE Conferme (codice INTEGER NOT NULL UNIQUE, data TEXT NOT NULL)"},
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
                colonne << c.first;
            tutte.append({t.nome, colonne});
        }
        return tutte;
    }();
    return conRevisioni;
}

void creaTabelleAggiunte(const QSqlDatabase& db) {
    const bool server = suServer(db);
    for (const TabellaAggiunta& t : Aggiunte) {
        const auto trovata = trovaTabella(db, QLatin1String(t.nome));
        if (!trovata || !trovata->genere.isEmpty())
            continue;
        QSqlQuery q(db);
        const QString crea = QLatin1String(t.creazione);
        q.exec(server ? perServer(crea) : crea);
    }
}

Esito<void> registraConferma(const QSqlDatabase& db, qint32 codice) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Conferme (codice, data) VALUES (?, ?) "
                             "ON CONFLICT (codice) DO UPDATE SET data = excluded.data"));
    q.addBindValue(codice);
    q.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
    if (!q.exec())
        return errore(q);
    return {};
}

namespace {

const char* const LetturaClienti = "SELECT codice, cliente FROM Offerta WHERE cliente IS NOT NULL";
const char* const LetturaTotali = "SELECT codice, v9 FROM Totali WHERE v9 IS NOT NULL";
const char* const LetturaConferme = "SELECT codice, data FROM Conferme";
const char* const LetturaModelli = "SELECT codice, descr FROM Modello ORDER BY rowid";

#ifdef OFFERTIX_SQLITE_DIRETTO
Errore erroreSqlite(sqlite3* h) {
    return Errore{
        motivoSql(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(h)), QSqlError::StatementError,
                            QString::number(sqlite3_extended_errcode(h))))};
}

// Runs one fixed query on SQLite's handle, handing over each row: Qt's layer would build a
// QVariant per value, which for a large register costs more than the reading itself.
template <class F> Esito<void> leggi(sqlite3* h, const char* sql, F riga) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK)
        return erroreSqlite(h);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        riga(s);
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        return erroreSqlite(h);
    return {};
}

// The four reads straight through on SQLite's handle, the models first.
Esito<void> leggiSqlite(sqlite3* h, const LetturaElenco& l) {
    Esito<void> esito = leggi(h, LetturaModelli, [&](sqlite3_stmt* s) {
        l.modello(qint32(sqlite3_column_int64(s, 0)), testoSqlite(s, 1));
    });
    if (esito)
        esito = leggi(h, LetturaClienti, [&](sqlite3_stmt* s) {
            l.cliente(qint32(sqlite3_column_int64(s, 0)), testoSqlite(s, 1));
        });
    if (esito)
        esito = leggi(h, LetturaTotali, [&](sqlite3_stmt* s) {
            l.totale(qint32(sqlite3_column_int64(s, 0)), sqlite3_column_double(s, 1));
        });
    if (esito)
        esito = leggi(h, LetturaConferme, [&](sqlite3_stmt* s) {
            l.conferma(qint32(sqlite3_column_int64(s, 0)), testoSqlite(s, 1));
        });
    return esito;
}

#endif

} // namespace

Esito<void> Archivio::leggiElenco(const LetturaElenco& lettura) const {
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    // Each table is read straight through and matched by code by the caller: a join looks up
    // three indexes per model, which with a large register costs four times the reading itself.
#ifdef OFFERTIX_SQLITE_DIRETTO
    if (sqlite3* h = manigliaSqlite(db))
        return leggiSqlite(h, lettura);
#endif
    // Every row of one of the reads, handed to riga as it comes, as the SQLite path does.
    const auto leggi = [this](const char* sql, const auto& riga) -> Esito<void> {
        QSqlQuery& q = istruzione(QLatin1String(sql));
        const Finisci fine{q};
        if (!esegui(q))
            return errore(q);
        while (q.next())
            riga(q);
        if (q.lastError().isValid())
            return errore(q);
        return {};
    };
    auto esito = leggi(LetturaModelli, [&](const QSqlQuery& q) {
        lettura.modello(qint32(q.value(0).toLongLong()), q.value(1).toString());
    });
    if (esito)
        esito = leggi(LetturaClienti, [&](const QSqlQuery& q) {
            lettura.cliente(qint32(q.value(0).toLongLong()), q.value(1).toString());
        });
    if (esito)
        esito = leggi(LetturaTotali, [&](const QSqlQuery& q) {
            lettura.totale(qint32(q.value(0).toLongLong()), q.value(1).toDouble());
        });
    if (esito)
        esito = leggi(LetturaConferme, [&](const QSqlQuery& q) {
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
            QSqlQuery& q = istruzione(
                QStringLiteral("SELECT descr FROM Modello WHERE codice = ? ORDER BY rowid LIMIT 1"));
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
    QString da = codici ? QStringLiteral("temp.ScelteEsportazione JOIN Modello ON Modello.codice = "
                                         "ScelteEsportazione.codice")
                        : QStringLiteral("Modello");
    for (const char* tabella : TabelleEsportate)
        da += QStringLiteral(" LEFT JOIN %1 ON %1.codice = Modello.codice").arg(QLatin1String(tabella));
    const QString ordine =
        codici ? QStringLiteral("ScelteEsportazione.posizione") : QStringLiteral("Modello.rowid");

    const bool server = m_server;
    const auto sql = [server](const QString& s) { return server ? perServer(s) : s; };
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
    } svuota{q, false, sql(QStringLiteral("DELETE FROM temp.ScelteEsportazione"))};
    if (codici) {
        if (!q.exec(sql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ScelteEsportazione "
                                       "(posizione INTEGER PRIMARY KEY, codice INTEGER NOT NULL)"))) ||
            !q.exec(sql(QStringLiteral("DELETE FROM temp.ScelteEsportazione"))))
            return errore(q);
        svuota.attiva = true;
        // A deferred transaction that writes only the temporary table takes no lock on the file.
        if (!q.exec(QStringLiteral("BEGIN")))
            return errore(q);
        q.prepare(
            sql(QStringLiteral("INSERT INTO temp.ScelteEsportazione (posizione, codice) VALUES (?, ?)")));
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
    if (!lettura.exec(sql(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(scelte.join(QStringLiteral(", ")), da, ordine))))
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
