#include "store/motorefile.h"
#include "store/archivio.h"
#include "store/elencocompatto.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#ifdef OFFERTIX_SQLITE_DIRETTO
#include <sqlite3.h>
#endif

namespace offertix {

namespace {

// Every table and view with its columns in order (a relation without any on a row of its own,
// its column NULL); then the tables with a unique index on codice alone.
const char* const Colonne =
    "SELECT m.name, m.type, p.name, p.type, p.\"notnull\" <> 0 AND p.dflt_value IS NULL "
    "FROM sqlite_master AS m LEFT JOIN pragma_table_info(m.name) AS p "
    "WHERE m.type IN ('table', 'view') ORDER BY m.rowid, p.cid";
const char* const Unici =
    "SELECT m.name FROM sqlite_master AS m, pragma_index_list(m.name) AS l WHERE m.type = 'table' "
    "AND l.\"unique\" = 1 AND l.partial = 0 AND (SELECT count(*) FROM pragma_index_info(l.name)) = 1 "
    "AND (SELECT name FROM pragma_index_info(l.name)) = 'codice' COLLATE NOCASE";

const char* const LetturaModelli = "SELECT codice, descr FROM Modello ORDER BY rowid";
const char* const LetturaClienti = "SELECT codice, cliente FROM Offerta WHERE cliente IS NOT NULL";
const char* const LetturaTotali = "SELECT codice, v9 FROM Totali WHERE v9 IS NOT NULL";
const char* const LetturaConferme = "SELECT codice, data FROM Conferme";

void aggiungiColonna(TabellaTrovata& t, const QString& nome, const QString& tipo, bool obbligatoria) {
    t.tipi.insert(nome.toLower(), tipo);
    if (obbligatoria)
        t.obbligatorie << nome;
}

#ifdef OFFERTIX_SQLITE_DIRETTO
// SQLite's own handle under a Qt connection; none when the driver hands over another kind.
sqlite3* maniglia(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// A text column as SQLite holds it (new files keep UTF-16, read unconverted): a view of
// SQLite's own copy, valid until the statement moves on; null for NULL.
QStringView testo(sqlite3_stmt* s, int colonna) {
    const void* t = sqlite3_column_text16(s, colonna);
    if (!t)
        return QStringView();
    return QStringView(static_cast<const QChar*>(t), sqlite3_column_bytes16(s, colonna) / 2);
}

// Runs one fixed query on SQLite's handle, handing over each row; false when it failed.
template <class F> bool leggi(sqlite3* h, const char* sql, F riga) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        riga(s);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}
#endif

} // namespace

MotoreFile::MotoreFile() {
#ifdef OFFERTIX_SQLITE_DIRETTO
    // SQLite without its count of memory in use, which nothing here reads: the count takes one
    // mutex, process-wide, at every allocation of every connection, and the opening and the
    // list read aside on a connection of its own then wait on each other about a dozen times a
    // start. The setting takes only before SQLite's first use (later SQLite refuses it, and
    // nothing changes): the first engine is made before any connection of the program's.
    static const bool impostato = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)impostato;
#endif
}

bool MotoreFile::letturaDiretta() {
#ifdef OFFERTIX_SQLITE_DIRETTO
    return true;
#else
    return false;
#endif
}

QString MotoreFile::creaTabella(const QString& nome, const QString& colonne) const {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(nome, colonne);
}

QString MotoreFile::bloccaModello() const {
    return QStringLiteral("SELECT 1 FROM Modello WHERE codice = ? LIMIT 1");
}

bool MotoreFile::doppione(const QSqlError& e) const {
    return e.nativeErrorCode() == QLatin1String("2067") || e.nativeErrorCode() == QLatin1String("1555");
}

Esito<void> MotoreFile::apri(QSqlDatabase& db) const {
    if (!db.open())
        return Errore{motivo(db.lastError())};
    return {};
}

// Two queries of the file's own catalog instead of two or three per table. An error here is no
// verdict: the checks then ask table by table, and report it their way.
std::optional<Esito<QMap<QString, TabellaTrovata>>> MotoreFile::catalogo(const QSqlDatabase& db,
                                                                         QSet<QString>*) const {
    QMap<QString, TabellaTrovata> tutte;
    // The rows of one relation come together: its entry is looked up once.
    QString ultima;
    TabellaTrovata* corrente = nullptr;
    const auto colonna = [&](const QString& relazione, const QString& genere, const QString& nome,
                             const QString& tipo, bool obbligatoria) {
        if (!corrente || relazione != ultima) {
            ultima = relazione;
            corrente = &tutte[relazione.toLower()];
            corrente->genere = genere;
            corrente->indiciLetti = true;
        }
        if (!nome.isNull())
            aggiungiColonna(*corrente, nome, tipo.trimmed(), obbligatoria);
    };
    const auto unica = [&](const QString& tabella) {
        const auto t = tutte.find(tabella.toLower());
        if (t != tutte.end())
            t->codiceUnico = true;
    };
#ifdef OFFERTIX_SQLITE_DIRETTO
    // Qt's layer would build a QVariant for each of a thousand values at every start.
    if (sqlite3* h = maniglia(db)) {
        const auto t = [](sqlite3_stmt* s, int i) { return testo(s, i).toString(); };
        if (!leggi(h, Colonne, [&](sqlite3_stmt* s) {
                colonna(t(s, 0), t(s, 1), t(s, 2), t(s, 3), sqlite3_column_int(s, 4) != 0);
            }))
            return std::nullopt;
        if (!leggi(h, Unici, [&](sqlite3_stmt* s) { unica(t(s, 0)); }))
            return std::nullopt;
        return Esito<QMap<QString, TabellaTrovata>>(std::move(tutte));
    }
#endif
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QLatin1String(Colonne)))
        return std::nullopt;
    while (q.next())
        colonna(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                q.value(4).toBool());
    if (q.lastError().isValid())
        return std::nullopt;
    if (!q.exec(QLatin1String(Unici)))
        return std::nullopt;
    while (q.next())
        unica(q.value(0).toString());
    if (q.lastError().isValid())
        return std::nullopt;
    return Esito<QMap<QString, TabellaTrovata>>(std::move(tutte));
}

Esito<TabellaTrovata> MotoreFile::tabella(const QSqlDatabase& db, const QString& nome) const {
    TabellaTrovata t;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE AND type IN "
                             "('table', 'view') LIMIT 1"));
    if (q.lastError().isValid())
        return Errore{motivo(q.lastError())}; // the prepare's: the file cannot be read at all
    q.addBindValue(nome);
    if (!q.exec())
        return Errore{motivo(q.lastError())};
    if (!q.next())
        return q.lastError().isValid() ? Esito<TabellaTrovata>(Errore{motivo(q.lastError())}) : t;
    t.genere = q.value(0).toString();
    q.finish();
    q.prepare(QStringLiteral("SELECT name, type, \"notnull\" <> 0, dflt_value FROM pragma_table_info(?)"));
    q.addBindValue(nome);
    if (!q.exec())
        return Errore{motivo(q.lastError())};
    while (q.next())
        aggiungiColonna(t, q.value(0).toString(), q.value(1).toString().trimmed(),
                        q.value(2).toBool() && q.value(3).isNull());
    if (q.lastError().isValid())
        return Errore{motivo(q.lastError())};
    q.finish();
    q.prepare(QStringLiteral("SELECT count(*) FROM pragma_index_list(?) AS l WHERE l.\"unique\" = 1 AND "
                             "l.partial = 0 AND (SELECT count(*) FROM pragma_index_info(l.name)) = 1 AND "
                             "(SELECT name FROM pragma_index_info(l.name)) = 'codice' COLLATE NOCASE"));
    q.addBindValue(nome);
    if (!q.exec() || !q.next())
        return Errore{motivo(q.lastError())};
    t.codiceUnico = q.value(0).toInt() > 0;
    t.indiciLetti = true;
    return t;
}

std::optional<Esito<void>> MotoreFile::elenco(const QSqlDatabase& db, const LetturaElenco& l) const {
#ifdef OFFERTIX_SQLITE_DIRETTO
    sqlite3* h = maniglia(db);
    if (!h)
        return std::nullopt;
    const auto errore = [&] {
        return Esito<void>(Errore{
            motivo(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(h)), QSqlError::StatementError,
                             QString::number(sqlite3_extended_errcode(h))))});
    };
    if (!leggi(h, LetturaModelli,
               [&](sqlite3_stmt* s) { l.modello(qint32(sqlite3_column_int64(s, 0)), testo(s, 1)); }) ||
        !leggi(h, LetturaClienti,
               [&](sqlite3_stmt* s) { l.cliente(qint32(sqlite3_column_int64(s, 0)), testo(s, 1)); }) ||
        !leggi(h, LetturaTotali,
               [&](sqlite3_stmt* s) {
                   l.totale(qint32(sqlite3_column_int64(s, 0)), sqlite3_column_double(s, 1));
               }) ||
        !leggi(h, LetturaConferme,
               [&](sqlite3_stmt* s) { l.conferma(qint32(sqlite3_column_int64(s, 0)), testo(s, 1)); }))
        return errore();
    return Esito<void>();
#else
    Q_UNUSED(db);
    Q_UNUSED(l);
    return std::nullopt;
#endif
}

bool MotoreFile::elencoCompatto(const QSqlDatabase& db, ElencoCompatto& elenco) const {
#ifdef OFFERTIX_SQLITE_DIRETTO
    sqlite3* h = maniglia(db);
    return h && leggiElenco(h, elenco);
#else
    Q_UNUSED(db);
    Q_UNUSED(elenco);
    return false;
#endif
}

bool MotoreFile::leggiElenco(sqlite3* maniglia, ElencoCompatto& elenco) {
#ifdef OFFERTIX_SQLITE_DIRETTO
    sqlite3_stmt* s = nullptr;
    // Room for every entry at once: growing by doubling would hold the old and the new block
    // together at each step, a peak of memory for a large register. The largest rowid bounds
    // the count (models deleted leave gaps) and is found in the table's last page; room asked
    // for and never written takes no memory. A register whose rowids run far beyond its
    // models is counted instead. The texts' room is a guess at a description's length.
    qint64 posti = -1;
    if (sqlite3_prepare_v2(maniglia, "SELECT max(rowid) FROM Modello", -1, &s, nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_step(s) == SQLITE_ROW)
        posti = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    if (posti > 20'000'000) {
        if (sqlite3_prepare_v2(maniglia, "SELECT COUNT(*) FROM Modello", -1, &s, nullptr) != SQLITE_OK)
            return false;
        if (sqlite3_step(s) == SQLITE_ROW)
            posti = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    if (posti > 0)
        elenco.riserva(qsizetype(posti), qsizetype(posti) * 32);
    // The table is read once from end to end: SQLite's page cache would only hold the pages
    // behind the read (two megabytes at the peak of the start with a large register). Kept
    // small for the read, then as it was.
    int cache = 0;
    if (sqlite3_prepare_v2(maniglia, "PRAGMA cache_size", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        cache = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    // Only made smaller: a cache already below it (in KiB, negative) stays. A positive size
    // counts pages, of a kilobyte at least.
    if (cache >= -128 && cache <= 128)
        cache = 0;
    if (cache != 0)
        sqlite3_exec(maniglia, "PRAGMA cache_size = -128", nullptr, nullptr, nullptr);
    struct Rimetti {
        sqlite3* maniglia;
        int cache;
        ~Rimetti() {
            if (cache != 0)
                sqlite3_exec(maniglia,
                             QByteArray("PRAGMA cache_size = " + QByteArray::number(cache)).constData(),
                             nullptr, nullptr, nullptr);
        }
    } rimetti{maniglia, cache};
    return leggi(maniglia, LetturaModelli,
                 [&](sqlite3_stmt* r) { elenco.aggiungi(qint32(sqlite3_column_int64(r, 0)), testo(r, 1)); });
#else
    Q_UNUSED(maniglia);
    Q_UNUSED(elenco);
    return false;
#endif
}

bool MotoreFile::corruzione(const QSqlError& e) const {
    bool ok = false;
    const int codice = e.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (codice == 11 || codice == 26);
}

// SQLite's own texts are English and name its inner workings.
QString MotoreFile::motivo(const QSqlError& e) const {
    bool ok = false;
    const int esteso = e.nativeErrorCode().toInt(&ok);
    const QString testo = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (ok) {
        switch (esteso & 0xff) {
        case 1: // SQLITE_ERROR
            if (testo.contains(QLatin1String("unsupported file format")))
                return QStringLiteral("il file è in un formato che questa versione del programma non sa "
                                      "leggere");
            // The table is named: it is what the user (or whoever looks after the file) acts on.
            if (const qsizetype i = testo.indexOf(QLatin1String("no such table: ")); i >= 0)
                return QStringLiteral("nel file manca la tabella %1")
                    .arg(testo.mid(i + 15).section(QLatin1Char(' '), 0, 0));
            if (testo.contains(QLatin1String("no such")) || testo.contains(QLatin1String("has no column")))
                return QStringLiteral("il file non ha le tabelle o le colonne che il programma si aspetta");
            break;
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return QStringLiteral("il database è in uso da un altro programma; riprovare fra poco");
        case 7: // SQLITE_NOMEM
            return QStringLiteral("la memoria non basta");
        case 8: // SQLITE_READONLY
            return QStringLiteral("il file o la sua cartella sono di sola lettura");
        case 10: // SQLITE_IOERR
            return QStringLiteral("errore di lettura o scrittura del disco (codice %1)").arg(esteso);
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return QStringLiteral("il file è danneggiato o non è un database di Offertix");
        case 13: // SQLITE_FULL
            return QStringLiteral("il disco è pieno");
        case 14: // SQLITE_CANTOPEN
            return QStringLiteral("il file non si può aprire");
        case 17: // SQLITE_SCHEMA
            return QStringLiteral("un altro programma ha cambiato le tabelle del file; riprovare");
        case 19: // SQLITE_CONSTRAINT
            if (esteso == 1299)
                return QStringLiteral("una colonna del file non ammette valori vuoti");
            if (esteso == 2067 || esteso == 1555)
                return QStringLiteral("il file ha già una riga con lo stesso codice");
            // A trigger of the file's own says why in its own words.
            if (esteso == 1811 && !testo.isEmpty())
                return testo;
            return QStringLiteral("il file rifiuta il valore per una regola che il programma non conosce");
        default:
            break;
        }
        return QStringLiteral("errore del database (codice %1)").arg(esteso);
    }
    // Qt's driver texts, with no code of SQLite's.
    if (testo.contains(QLatin1String("Parameter count mismatch")))
        return QStringLiteral("il file non ha la forma che il programma si aspetta: una tabella ha "
                              "colonne diverse");
    return QStringLiteral("errore del database");
}

} // namespace offertix
