#include "store/archivio.h"
#include "store/archiviointerno.h"
#include "store/verificaindisparte.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <charconv>
#include <limits>
#include <vector>

#ifdef OFFERTIX_LIBPQ
#include "store/clientepg.h"
#endif
#ifdef OFFERTIX_SQLITE_DIRETTO
#include <sqlite3.h>
#endif

namespace offertix {

namespace {

struct Colonna {
    QString nome;
    QString tipo; // the declared type, as the program writes it
};

// The program's own schema, and the only description of it: what a new file is made of, and
// what every file opened must hold. A table added to the program is one more entry here.
struct Tabella {
    const char* nome;
    QList<Colonna> colonne;       // value columns, codice (always INTEGER) excluded
    bool codiceUnico;             // a unique index on codice: one row per model
    const char* genere = "table"; // the kind of object sqlite_master lists under the name
};

QList<Colonna> numerate(const char* prefisso, int quante, const char* tipo) {
    QList<Colonna> colonne;
    for (int i = 1; i <= quante; ++i)
        colonne.append({QStringLiteral("%1%2").arg(QLatin1String(prefisso)).arg(i), QLatin1String(tipo)});
    return colonne;
}

// The six tables, in the order the program opens them. The option columns of Materiali hold
// small whole numbers.
const QList<Tabella>& tabelle() {
    static const QList<Tabella> elenco = {
        {"Modello", {{QStringLiteral("descr"), QStringLiteral("TEXT")}}, true},
        {"Parametri", numerate("p", NumeroParametri, "REAL"), false},
        {"Costi", numerate("v", 5, "REAL"), true},
        {"Lavorazioni", numerate("v", 35, "REAL"), true},
        {"Materiali", numerate("v", 23, "REAL") + numerate("p", 3, "INTEGER"), true},
        {"Totali", numerate("v", 11, "REAL"), true},
    };
    return elenco;
}

QStringList nomi(const QList<Colonna>& colonne) {
    QStringList n;
    for (const Colonna& c : colonne)
        n << c.nome;
    return n;
}

QString creaTabella(const Tabella& t) {
    QString sql =
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (codice INTEGER%2")
            .arg(QLatin1String(t.nome), t.codiceUnico ? QStringLiteral(" NOT NULL UNIQUE") : QString());
    for (const Colonna& c : t.colonne)
        sql += QStringLiteral(", %1 %2").arg(c.nome, c.tipo);
    return sql + QLatin1Char(')');
}

// The reason of a failed statement on the server, by its SQLSTATE: PostgreSQL's texts are
// English; the few that the user acts on are said in Italian, the rest keep the server's words.
QString motivoServer(const QSqlError& e) {
    const QString codice = e.nativeErrorCode();
    const QString testo = (e.databaseText().isEmpty() ? e.text() : e.databaseText()).simplified();
    if (codice == QLatin1String("42501"))
        return QStringLiteral("l'utente non ha il permesso di creare o modificare le tabelle del registro "
                              "sul server (%1): chi amministra il server deve dargli i diritti sul "
                              "database, o creare le tabelle una volta come proprietario")
            .arg(testo);
    if (codice == QLatin1String("23505"))
        return QStringLiteral("il registro ha già una riga con lo stesso codice");
    if (codice == QLatin1String("23502"))
        return QStringLiteral("una colonna del registro non ammette valori vuoti");
    if (codice == QLatin1String("40P01") || codice == QLatin1String("40001"))
        return QStringLiteral("un altro utente stava scrivendo lo stesso dato; riprovare");
    if (codice == QLatin1String("53100"))
        return QStringLiteral("il disco del server è pieno");
    if (codice == QLatin1String("42P01") || codice == QLatin1String("42703"))
        return QStringLiteral("il registro sul server non ha le tabelle o le colonne che il programma si "
                              "aspetta (%1)")
            .arg(testo);
    // A connection that broke leaves no result, hence no SQLSTATE; libpq's text names it.
    const bool senzaRisposta =
        codice.isEmpty() &&
        (testo.isEmpty() || testo.contains(QLatin1String("connection"), Qt::CaseInsensitive));
    if (codice.startsWith(QLatin1String("08")) || codice.startsWith(QLatin1String("57P")) || senzaRisposta)
        return QStringLiteral("il collegamento al server si è interrotto (%1): l'operazione non è stata "
                              "eseguita; alla prossima il programma si ricollega da solo")
            .arg(testo.isEmpty() ? QStringLiteral("nessuna risposta") : testo);
    return QStringLiteral("errore del server (%1)").arg(testo);
}

// The reason of a failed statement, in the user's words: SQLite's own texts are English and
// name its inner workings.
QString motivo(const QSqlError& e, bool server = false) {
    if (server)
        return motivoServer(e);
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

bool suServerQ(const QSqlQuery& q) {
    return q.driver() && q.driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

Errore erroreDi(const QSqlQuery& q) {
    return Errore{motivo(q.lastError(), suServerQ(q))};
}

bool corruzione(const QSqlError& e) {
    bool ok = false;
    const int codice = e.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (codice == 11 || codice == 26);
}

std::optional<double> comeNumero(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

QVariant comeValore(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

QAtomicInt contatoreConnessioni;

#ifdef OFFERTIX_SQLITE_DIRETTO
// SQLite without its count of memory in use, which nothing here reads: the count takes one
// mutex, process-wide, at every allocation of every connection, and the opening and the list
// read aside on a connection of its own then wait on each other about a dozen times a start.
// Only before SQLite's first use does the setting take (later SQLite refuses it, and nothing
// changes): set at the first opening, before any thread of the program's uses SQLite.
void senzaContoDellaMemoria() {
    static const bool impostato = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)impostato;
}
#endif

// A kept statement is reset when the operation is done with it: on a file an unfinished read
// would hold its lock, and keep other programs from writing.
struct Finisci {
    QSqlQuery& q;
    ~Finisci() { q.finish(); }
};

// The quote's tables missing from the file; a table there without one of its columns is the
// reason the file is refused. Defined with the quote's operations.
Esito<QStringList> tabelleOffertaMancanti(const QSqlDatabase& db);

// The program's files all lie in one folder: a message names them by their file name.
QString nomeBreve(const QString& percorso) {
    return QFileInfo(percorso).fileName();
}

quint32 grande32(const char* p) {
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) |
           quint32(quint8(p[3]));
}

qint64 dimensionePagina(const QByteArray& testa) {
    const quint32 v = (quint32(quint8(testa[16])) << 8) | quint8(testa[17]);
    return v == 1 ? 65536 : qint64(v);
}

// The first 100 bytes say what kind of file it is, before SQLite reads any of it.
Esito<QByteArray> controllaTesta(const QString& percorso) {
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return Errore{QStringLiteral("il file non si può leggere (%1)").arg(file.errorString())};
    const QByteArray testa = file.read(100);
    if (testa.size() < 100)
        return Errore{QStringLiteral("il file è vuoto o troncato")};
    if (testa.mid(4, 15) == "Standard Jet DB" || testa.mid(4, 15) == "Standard ACE DB")
        return Errore{QStringLiteral("è un file di Microsoft Access, non di Offertix")};
    if (!testa.startsWith(QByteArray("SQLite format 3\0", 16)))
        return Errore{QStringLiteral("il file non è un database di Offertix")};
    return testa;
}

// The copy of page 1 that a rollback journal saved, when it holds one whose checksum is right
// (SQLite stops a rollback at the first record whose checksum is wrong).
std::optional<QByteArray> primaPaginaDelGiornale(QFile& giornale, qint64& paginaGiornale) {
    const QByteArray testa = giornale.read(28);
    static const QByteArray magico("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    if (testa.size() < 28 || !testa.startsWith(magico))
        return std::nullopt;
    const quint32 record = grande32(testa.constData() + 8);
    const quint32 seme = grande32(testa.constData() + 12);
    const qint64 settore = grande32(testa.constData() + 20);
    paginaGiornale = grande32(testa.constData() + 24);
    if (settore < 32 || settore > 65536 || paginaGiornale < 512 || paginaGiornale > 65536)
        return std::nullopt;
    const qint64 passo = 4 + paginaGiornale + 4;
    const qint64 quanti =
        record != 0 && record != 0xffffffffu ? qint64(record) : (giornale.size() - settore) / passo;
    for (qint64 i = 0; i < quanti; ++i) {
        if (!giornale.seek(settore + i * passo))
            return std::nullopt;
        const QByteArray voce = giornale.read(passo);
        if (voce.size() < passo)
            return std::nullopt;
        if (grande32(voce.constData()) != 1)
            continue;
        const QByteArray pagina = voce.mid(4, paginaGiornale);
        quint32 somma = seme;
        for (qint64 j = paginaGiornale - 200; j > 0; j -= 200)
            somma += quint8(pagina[j]);
        if (somma != grande32(voce.constData() + 4 + paginaGiornale))
            return std::nullopt;
        return pagina;
    }
    return std::nullopt;
}

// What lies beside the file and SQLite would apply to it as its own when it opens it. This
// program's files always use the rollback journal: a -wal beside one whose header says so comes
// from another database. A hot -journal belongs to the file when its copy of page 1, taken
// before the interrupted write, is the file's page 1 as it was then: the change counter is the
// file's, or one less when the write had already reached the header. A backup copied back
// over a file whose writer was killed has an older counter, and a rollback would write the
// killed program's pages into it.
Esito<void> controllaAccanto(const QString& percorso, const QByteArray& testa, Apertura& resoconto) {
    const bool rollback = testa[18] == 1 && testa[19] == 1;
    const QString wal = percorso + QStringLiteral("-wal");
    if (rollback && QFileInfo::exists(wal)) {
        resoconto.colpevole = wal;
        return Errore{QStringLiteral("accanto al file c'è %1, un registro di scritture (WAL) che non è "
                                     "suo, perché i database di Offertix non ne usano: applicarlo "
                                     "sostituirebbe i dati. Va spostato altrove")
                          .arg(nomeBreve(wal))};
    }
    const QString journal = percorso + QStringLiteral("-journal");
    // Whether the journal beside the file now is another file's. Another program writing at
    // this moment has a live journal of its own that may have moved on since the header was
    // read: only a mismatch that stays is refused.
    const auto estraneo = [&](const QByteArray& intestazione) {
        QFile giornale(journal);
        if (!giornale.exists() || !giornale.open(QIODevice::ReadOnly))
            return false;
        qint64 paginaGiornale = 0;
        const auto copia = primaPaginaDelGiornale(giornale, paginaGiornale);
        if (!copia)
            return false;
        const quint32 contatore = grande32(intestazione.constData() + 24);
        const quint32 salvato = grande32(copia->constData() + 24);
        return paginaGiornale != dimensionePagina(intestazione) ||
               (contatore != salvato && contatore != salvato + 1);
    };
    if (!estraneo(testa))
        return {};
    for (int prova = 0; prova < 3; ++prova) {
        QThread::msleep(100);
        const auto ancora = controllaTesta(percorso);
        if (!ancora || !estraneo(*ancora))
            return {};
    }
    resoconto.colpevole = journal;
    return Errore{QStringLiteral("accanto al file c'è %1, lasciato da una scrittura interrotta, che non "
                                 "appartiene a questo file (forse il file è stato ripristinato da una "
                                 "copia): applicarlo lo guasterebbe. Va spostato altrove")
                      .arg(nomeBreve(journal))};
}

// The state of the file and of what SQLite keeps beside it, to tell afterwards whether opening
// changed any of them.
struct Traccia {
    bool esiste = false;
    qint64 lunghezza = 0;
    qint64 modifica = 0;
    bool operator==(const Traccia&) const = default;
};

std::array<Traccia, 3> traccia(const QString& percorso) {
    std::array<Traccia, 3> t;
    const QString nomi[] = {percorso, percorso + QStringLiteral("-journal"),
                            percorso + QStringLiteral("-wal")};
    for (int i = 0; i < 3; ++i) {
        const QFileInfo info(nomi[i]);
        if (info.exists())
            t[size_t(i)] = {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
    }
    return t;
}

QString accaduto(const std::array<Traccia, 3>& prima, const std::array<Traccia, 3>& dopo,
                 const QString& percorso) {
    if (prima[1].esiste && prima[1] != dopo[1])
        return QStringLiteral("SQLite vi ha annullato una scrittura rimasta a metà, che %1 registrava")
            .arg(nomeBreve(percorso + QStringLiteral("-journal")));
    if (prima[2].esiste && prima[2] != dopo[2])
        return QStringLiteral("SQLite vi ha riportato le scritture di %1")
            .arg(nomeBreve(percorso + QStringLiteral("-wal")));
    if (prima[0] != dopo[0])
        return QStringLiteral("il file è stato modificato durante l'apertura");
    return {};
}

// A missing file is built under a provisional name beside it ("Offertix-nuovo.mdb") and takes
// its name only once its tables are committed, so a program stopped during its first start
// leaves no empty or half-made file under the real name, which every later start would refuse.
// What such a stop leaves under the provisional name (a hot journal included) is taken up by
// the next start. Two programs starting at once share the provisional file through SQLite's
// locks; the first rename puts it in place, and a rename never replaces a file.
Esito<void> creaFile(const QString& percorso, int attesaMs, Apertura& resoconto) {
    const QFileInfo info(percorso);
    const QString provvisorio = info.absoluteDir().filePath(
        QStringLiteral("%1-nuovo%2")
            .arg(info.completeBaseName(),
                 info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix()));
    // Something else under the provisional name is reported by that name: it is what stops
    // every start, not the file that does not exist yet.
    const QFileInfo lasciato(provvisorio);
    if (lasciato.exists() && lasciato.size() > 0) {
        const auto testa = controllaTesta(provvisorio);
        if (!testa || !lasciato.isFile()) {
            resoconto.colpevole = provvisorio;
            return Errore{
                QStringLiteral("il file provvisorio %1, che il programma crea al primo avvio, "
                               "contiene altro (%2): va eliminato o spostato")
                    .arg(nomeBreve(provvisorio), testa ? QStringLiteral("non è un file") : testa.errore())};
        }
    }
    Esito<void> esito;
    const QString nome = QStringLiteral("offertix-%1").arg(contatoreConnessioni.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(provvisorio);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(attesaMs));
        if (!db.open()) {
            esito = Errore{
                QStringLiteral("nella cartella %1 non si può creare il file: è di sola lettura o manca "
                               "il permesso di scrivervi")
                    .arg(QDir::toNativeSeparators(info.absolutePath()))};
        } else {
            QSqlQuery q(db);
            esito = [&]() -> Esito<void> {
                // Qt's SQLite driver reads every text as UTF-16: a file that stores its texts
                // that way gives them back without a conversion per row, a good share of
                // listing a large register. The encoding is fixed when the first table is made,
                // so it concerns only files made here; files of any encoding are read alike.
                if (!q.exec(QStringLiteral("PRAGMA encoding = 'UTF-16'")))
                    return erroreDi(q);
                if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                    return erroreDi(q);
                for (const Tabella& t : tabelle())
                    if (!q.exec(creaTabella(t))) {
                        const Errore e = erroreDi(q);
                        q.exec(QStringLiteral("ROLLBACK"));
                        return e;
                    }
                if (!q.exec(QStringLiteral("COMMIT")))
                    return erroreDi(q);
                return {};
            }();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    if (!esito && lasciato.exists()) {
        resoconto.colpevole = provvisorio;
        return Errore{QStringLiteral("nel file provvisorio %1, rimasto da un primo avvio interrotto: %2")
                          .arg(nomeBreve(provvisorio), esito.errore())};
    }
    if (esito && !QFile::rename(provvisorio, percorso)) {
        if (!QFileInfo::exists(percorso))
            return Errore{QStringLiteral("il file nuovo non si può mettere al suo posto")};
        // Another program's file took the name first: this one is not needed.
        QFile::remove(provvisorio);
    }
    return esito;
}

} // namespace

QStringList tabelleDelProgramma() {
    QStringList n;
    for (const Tabella& t : tabelle())
        n << QLatin1String(t.nome);
    for (const char* altra : {"Offerta", "Azienda", "Conferme"})
        n << QLatin1String(altra);
    for (const TabellaRevisione& r : tabelleRevisione())
        n << QLatin1String(r.nome);
    return n;
}

QString motivoSql(const QSqlError& e, bool server) {
    return motivo(e, server);
}

bool suServer(const QSqlDatabase& db) {
    return db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

sqlite3* manigliaSqlite(const QSqlDatabase& db) {
#ifdef OFFERTIX_SQLITE_DIRETTO
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
#else
    Q_UNUSED(db);
    return nullptr;
#endif
}

#ifdef OFFERTIX_SQLITE_DIRETTO
QStringView testoSqlite(sqlite3_stmt* s, int colonna) {
    const void* t = sqlite3_column_text16(s, colonna);
    if (!t)
        return QStringView();
    return QStringView(static_cast<const QChar*>(t), sqlite3_column_bytes16(s, colonna) / 2);
}
#endif

QString tipoServer(const QString& tipoSqlite) {
    const QString t = tipoSqlite.trimmed().toUpper();
    if (t == QLatin1String("REAL"))
        return QStringLiteral("double precision");
    if (t == QLatin1String("BLOB"))
        return QStringLiteral("bytea");
    return t.toLower();
}

QString perServer(const QString& sql) {
    static const QRegularExpression reale(QStringLiteral("\\bREAL\\b"));
    static const QRegularExpression binario(QStringLiteral("\\bBLOB\\b"));
    static const QRegularExpression riga(QStringLiteral("\\browid\\b"));
    static const QRegularExpression temporanea(QStringLiteral("\\btemp\\."));
    static const QRegularExpression tabella(QStringLiteral("^\\s*CREATE\\s+TABLE\\s"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString s = sql;
    s.replace(reale, QStringLiteral("double precision"));
    s.replace(binario, QStringLiteral("bytea"));
    s.replace(riga, QStringLiteral("ordine"));
    s.replace(temporanea, QStringLiteral("pg_temp."));
    // The server keeps no order of its own: the order of insertion is this column's.
    if (tabella.match(s).hasMatch()) {
        const qsizetype aperta = s.indexOf(QLatin1Char('('));
        if (aperta > 0)
            s.insert(aperta + 1,
                     QStringLiteral("ordine bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "));
    }
    return s;
}

namespace {

// The server's tables as the start found them, while its checks run: one query of the catalog
// instead of one per table (on a fresh connection each costs about a millisecond).
struct Catalogo {
    QString connessione;
    QMap<QString, TabellaTrovata> tabelle; // by lower-case name
    QSet<QString> indici;                  // lower-case names (a server's only)
};
thread_local const Catalogo* t_catalogo = nullptr;

// One column of a table as the catalog gives it: its name as declared, its declared type, and
// whether it refuses an empty value while having no default.
void aggiungiColonna(TabellaTrovata& t, const QString& nome, const QString& tipo, bool obbligatoria) {
    t.tipi.insert(nome.toLower(), tipo);
    if (obbligatoria)
        t.obbligatorie << nome;
}

// The relations of the current schema (only the one named, when nome is given), from the
// server's own catalog: information_schema's views cost milliseconds each. Names the program
// does not quote are folded to lower case by the server.
// With indici, the indexes' names go there.
Esito<QMap<QString, TabellaTrovata>> catalogoServer(const QSqlDatabase& db, const QString& nome = QString(),
                                                    QSet<QString>* indici = nullptr) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Every relation at the start goes as one plain statement: prepared, it would take three
    // round trips (prepare, execute, deallocate) on a connection that runs it once.
    const QString sql = QStringLiteral(
        "SELECT c.relname::text, c.relkind::text, a.attname::text, format_type(a.atttypid, a.atttypmod), "
        "a.attnotnull AND NOT a.atthasdef AND a.attidentity = '', EXISTS (SELECT 1 FROM pg_index i JOIN "
        "pg_attribute k ON k.attrelid = i.indrelid AND k.attnum = i.indkey[0] WHERE i.indrelid = c.oid AND "
        "i.indisunique AND i.indnkeyatts = 1 AND i.indpred IS NULL AND k.attname = 'codice') FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND "
        "a.attnum > 0 AND NOT a.attisdropped AND c.relkind <> 'i' WHERE n.nspname = current_schema() AND "
        "c.relkind IN ('r', 'p', 'v', 'm', 'i')%1 ORDER BY c.relname, a.attnum");
    if (nome.isEmpty()) {
        if (!q.exec(sql.arg(QString())))
            return erroreDi(q);
    } else {
        q.prepare(sql.arg(QStringLiteral(" AND c.relname = lower(?)")));
        if (q.lastError().isValid())
            return erroreDi(q);
        q.addBindValue(nome);
        if (!q.exec())
            return erroreDi(q);
    }
    QMap<QString, TabellaTrovata> tutte;
    while (q.next()) {
        const QString tipo = q.value(1).toString();
        if (tipo == QLatin1String("i")) {
            if (indici)
                indici->insert(q.value(0).toString().toLower());
            continue;
        }
        TabellaTrovata& t = tutte[q.value(0).toString()];
        t.genere = tipo == QLatin1String("v") || tipo == QLatin1String("m") ? QStringLiteral("view")
                                                                            : QStringLiteral("table");
        t.codiceUnico = q.value(5).toBool();
        t.indiciLetti = true;
        if (q.value(2).isNull())
            continue;
        aggiungiColonna(t, q.value(2).toString(), q.value(3).toString(), q.value(4).toBool());
    }
    if (q.lastError().isValid())
        return erroreDi(q);
    return tutte;
}

// The same from a SQLite file's own catalog, in two queries instead of two or three per table:
// each table or view with its columns, and the tables with a unique index on codice alone.
// An error here is no verdict: the checks then ask table by table, and report it their way.
std::optional<QMap<QString, TabellaTrovata>> catalogoFile(const QSqlDatabase& db) {
    // Every table and view with its columns in order (a relation without any on a row of its
    // own, its column NULL); then the tables with a unique index on codice alone.
    static const char* const Colonne =
        "SELECT m.name, m.type, p.name, p.type, p.\"notnull\" <> 0 AND p.dflt_value IS NULL "
        "FROM sqlite_master AS m LEFT JOIN pragma_table_info(m.name) AS p "
        "WHERE m.type IN ('table', 'view') ORDER BY m.rowid, p.cid";
    static const char* const Unici =
        "SELECT m.name FROM sqlite_master AS m, pragma_index_list(m.name) AS l WHERE m.type = 'table' "
        "AND l.\"unique\" = 1 AND l.partial = 0 AND (SELECT count(*) FROM pragma_index_info(l.name)) = 1 "
        "AND (SELECT name FROM pragma_index_info(l.name)) = 'codice' COLLATE NOCASE";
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
    // Read on SQLite's handle: Qt's layer would build a QVariant for each of a thousand values
    // at every start.
    if (sqlite3* h = manigliaSqlite(db)) {
        const auto testo = [](sqlite3_stmt* s, int i) { return testoSqlite(s, i).toString(); };
        const auto leggi = [&](const char* sql, const auto& riga) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK)
                return false;
            int rc;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW)
                riga(s);
            sqlite3_finalize(s);
            return rc == SQLITE_DONE;
        };
        if (!leggi(Colonne, [&](sqlite3_stmt* s) {
                colonna(testo(s, 0), testo(s, 1), testo(s, 2), testo(s, 3), sqlite3_column_int(s, 4) != 0);
            }))
            return std::nullopt;
        if (!leggi(Unici, [&](sqlite3_stmt* s) { unica(testo(s, 0)); }))
            return std::nullopt;
        return tutte;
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
    return tutte;
}

// Holds the snapshot for the checks of one start.
struct Fotografia {
    Catalogo catalogo;
    explicit Fotografia(QString connessione, QMap<QString, TabellaTrovata> tabelle, QSet<QString> indici = {})
        : catalogo{std::move(connessione), std::move(tabelle), std::move(indici)} {
        t_catalogo = &catalogo;
    }
    ~Fotografia() { t_catalogo = nullptr; }
    Fotografia(const Fotografia&) = delete;
    Fotografia& operator=(const Fotografia&) = delete;
};

} // namespace

bool giaSulServer(const QSqlDatabase& db, const QStringList& tabelle, const QStringList& indici) {
    if (!t_catalogo || t_catalogo->connessione != db.connectionName() || !suServer(db))
        return false;
    for (const QString& t : tabelle)
        if (!t_catalogo->tabelle.contains(t.toLower()))
            return false;
    for (const QString& i : indici)
        if (!t_catalogo->indici.contains(i.toLower()))
            return false;
    return true;
}

Esito<TabellaTrovata> trovaTabella(const QSqlDatabase& db, const QString& nome) {
    TabellaTrovata t;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (t_catalogo && t_catalogo->connessione == db.connectionName())
        return t_catalogo->tabelle.value(nome.toLower());
    const bool server = suServer(db);
    if (server) {
        auto tutte = catalogoServer(db, nome);
        if (!tutte)
            return Errore{tutte.errore()};
        return tutte->value(nome.toLower());
    }
    q.prepare(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE AND type IN "
                             "('table', 'view') LIMIT 1"));
    if (q.lastError().isValid())
        return erroreDi(q); // the prepare's: the file cannot be read at all
    q.addBindValue(nome);
    if (!q.exec())
        return erroreDi(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<TabellaTrovata>(erroreDi(q)) : t;
    t.genere = q.value(0).toString();
    q.finish();
    q.prepare(QStringLiteral("SELECT name, type, \"notnull\" <> 0, dflt_value FROM pragma_table_info(?)"));
    q.addBindValue(nome);
    if (!q.exec())
        return erroreDi(q);
    while (q.next()) {
        aggiungiColonna(t, q.value(0).toString(), q.value(1).toString().trimmed(),
                        q.value(2).toBool() && q.value(3).isNull());
    }
    if (q.lastError().isValid())
        return erroreDi(q);
    return t;
}

Archivio::Archivio(QString connessione, QString percorso, bool server)
    : m_connessione(std::move(connessione)), m_percorso(std::move(percorso)), m_server(server) {}

#ifdef OFFERTIX_LIBPQ
namespace {

// libpq's own connection under a Qt connection to a server, or none. With one, the driver has
// loaded libpq, so the functions pq() gives are there.
PGconn* connessionePg(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // Qt's driver names the handle by the struct behind libpq's typedef.
    const bool pg =
        h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0);
    static const bool caricato = ClientePg::carica().ok();
    return pg && caricato ? *static_cast<PGconn* const*>(h.constData()) : nullptr;
}

const ClientePg& pq() {
    static const ClientePg& funzioni = **ClientePg::carica();
    return funzioni;
}

// The list of models read straight through libpq, in one result: Qt's driver reads a
// forward-only query a row at a time, each its own result, which for a large register costs
// several times the reading itself.
Esito<QList<Modello>> modelliPg(PGconn* c) {
    PGresult* r = pq().PQexecParams(c, "SELECT codice, descr FROM Modello ORDER BY ordine", 0, nullptr,
                                    nullptr, nullptr, nullptr, 0);
    if (pq().PQresultStatus(r) != PGRES_TUPLES_OK) {
        const char* stato = pq().PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const QSqlError e(QString(), QString::fromUtf8(pq().PQerrorMessage(c)), QSqlError::StatementError,
                          stato ? QString::fromLatin1(stato) : QString());
        pq().PQclear(r);
        return Errore{motivoServer(e)};
    }
    QList<Modello> elenco;
    const int righe = pq().PQntuples(r);
    elenco.reserve(righe);
    for (int i = 0; i < righe; ++i) {
        const char* codice = pq().PQgetvalue(r, i, 0);
        qint32 n = 0;
        std::from_chars(codice, codice + pq().PQgetlength(r, i, 0), n);
        elenco.append(Modello{n, QString::fromUtf8(pq().PQgetvalue(r, i, 1), pq().PQgetlength(r, i, 1))});
    }
    pq().PQclear(r);
    return elenco;
}

} // namespace
#endif

void Archivio::ricollegaSeServe() const {
#ifdef OFFERTIX_LIBPQ
    if (!m_server || m_inTransazione)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    PGconn* c = connessionePg(db);
    if (db.isOpen() && (!c || pq().PQstatus(c) == CONNECTION_OK))
        return;
    // The statements prepared belong to the connection that is gone.
    m_istruzioni.clear();
    m_fallita.reset();
    chiudiLetture();
    db.close();
    db.open();
#endif
}

QSqlQuery& Archivio::istruzione(const QString& sql) const {
    ricollegaSeServe();
    if (auto trovata = m_istruzioni.constFind(sql); trovata != m_istruzioni.constEnd())
        return **trovata;
    auto q = std::make_shared<QSqlQuery>(QSqlDatabase::database(m_connessione, false));
    q->setForwardOnly(true);
    if (!q->prepare(m_server ? perServer(sql) : sql)) {
        m_fallita = q;
        return *m_fallita;
    }
    m_istruzioni.insert(sql, q);
    return *q;
}

bool Archivio::esegui(QSqlQuery& q, const QVariantList& valori) const {
    if (m_fallita && &q == m_fallita.get())
        return false; // its error is the prepare's
    for (int i = 0; i < valori.size(); ++i)
        q.bindValue(i, valori[i]);
    return q.exec();
}

void Archivio::chiudiLetture() const {
#ifdef OFFERTIX_SQLITE_DIRETTO
    for (sqlite3_stmt*& s : m_letture) {
        sqlite3_finalize(s);
        s = nullptr;
    }
#endif
}

Esito<void> Archivio::esegui(const QString& sql) const {
    ricollegaSeServe();
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    if (!q.exec(m_server ? perServer(sql) : sql))
        return errore(q);
    return {};
}

Archivio::~Archivio() {
    // A check still running aside is interrupted: its connection goes before this one.
    m_verifica.reset();
    m_istruzioni.clear();
    m_fallita.reset();
    chiudiLetture();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connessione);
}

Errore Archivio::errore(const QSqlQuery& q) const {
    return errore(q.lastError());
}

Errore Archivio::errore(const QSqlError& e) const {
    if (corruzione(e) && !m_danneggiato) {
        m_danneggiato = true;
        if (m_avvisoDanno)
            m_avvisoDanno();
    }
    return Errore{motivo(e, m_server)};
}

Esito<std::unique_ptr<Archivio>> Archivio::apriServer(const QString& stringa, const QString& nome,
                                                      Verifica verifica) {
    const QString connessione = QStringLiteral("offertix-%1").arg(contatoreConnessioni.fetchAndAddRelaxed(1));
    std::unique_ptr<Archivio> archivio(new Archivio(connessione, nome, true));
    {
#ifdef OFFERTIX_LIBPQ
        // Without libpq the driver cannot load either: its reason names the library missing.
        if (const auto caricato = ClientePg::carica(); !caricato)
            return Errore{caricato.errore()};
#endif
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connessione);
        if (!db.isValid())
            return Errore{QStringLiteral("manca il driver PostgreSQL di Qt (pacchetto libqt6sql6-psql)")};
        // The whole libpq string goes through as the driver's options, so that every keyword
        // libpq knows (service, sslmode, passfile...) works as libpq defines it.
        db.setConnectOptions(stringa);
        if (!db.open()) {
            // libpq's reason comes over several lines, indented: one line reads better in a box.
            const QString testo = db.lastError().databaseText().simplified();
            return Errore{QStringLiteral("il server non risponde (%1)")
                              .arg(testo.isEmpty() ? db.lastError().text() : testo)};
        }
    }
    if (auto e = archivio->preparaServer(verifica); !e)
        return Errore{e.errore()};
    return archivio;
}

// The program's tables on the server: each one there checked as on a file (kind, columns,
// types, the unique code, plus the order column), the missing ones made in one transaction.
Esito<void> Archivio::preparaServer(Verifica verifica) {
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    QSet<QString> indici;
    auto catalogo = catalogoServer(db, QString(), &indici);
    if (!catalogo)
        return Errore{catalogo.errore()};
    std::optional<Fotografia> fotografia(std::in_place, m_connessione, std::move(catalogo).valore(),
                                         std::move(indici));
    QStringList mancanti;
    if (auto e = controllaSchema(mancanti); !e)
        return e;
    const auto mancantiOfferta = tabelleOffertaMancanti(db);
    if (!mancantiOfferta)
        return Errore{mancantiOfferta.errore()};
    // What is made from here on is not in the snapshot.
    if (!mancanti.isEmpty() || !mancantiOfferta->isEmpty())
        fotografia.reset();
    if (auto e = creaMancanti(mancanti); !e)
        return e;
    creaTabelleOfferta(*mancantiOfferta);
    creaTabelleAggiunte(db);
    // The search by description takes the first in table order: on the server the order is a
    // column of its own, which the index carries, or the planner may walk the whole table in
    // that order looking for the description.
    if (!mancanti.isEmpty())
        (void)esegui(QStringLiteral("CREATE INDEX IF NOT EXISTS Modello_descr ON Modello (descr, ordine)"));
    if (verifica == Verifica::InDisparte) {
        if (creaRevisioni())
            m_migrazioneRinviata = true;
        return {};
    }
    preparaRevisioni();
    return {};
}

Esito<std::unique_ptr<Archivio>> Archivio::apri(const QString& percorso, int attesaMs, Apertura* resoconto,
                                                Verifica verifica) {
#ifdef OFFERTIX_SQLITE_DIRETTO
    senzaContoDellaMemoria();
#endif
    Apertura locale;
    Apertura& r = resoconto ? *resoconto : locale;
    r = Apertura{};
    if (!QFileInfo::exists(percorso)) {
        // Another program may have put its file in place meanwhile: that one is opened.
        if (const auto creato = creaFile(percorso, attesaMs, r); !creato && !QFileInfo::exists(percorso))
            return Errore{creato.errore()};
        r = Apertura{};
    }
    const QFileInfo info(percorso);
    if (!info.isFile())
        return Errore{info.exists() ? QStringLiteral("non è un file")
                                    : QStringLiteral("il file non si trova")};
    const auto testa = controllaTesta(percorso);
    if (!testa)
        return Errore{testa.errore()};
    if (const auto accanto = controllaAccanto(percorso, *testa, r); !accanto)
        return Errore{accanto.errore()};
    // With the check aside, the list for the main window is read from here on, beside the
    // opening's own checks; it is kept only when the file opens without anything to make.
    std::unique_ptr<VerificaInDisparte> anticipata =
        verifica == Verifica::InDisparte ? VerificaInDisparte::avviaElenco(percorso) : nullptr;

    // From here on SQLite reads the file, and may roll back a journal left by a killed writer.
    const auto prima = traccia(percorso);
    auto aperto = [&]() -> Esito<std::unique_ptr<Archivio>> {
        const QString nome = QStringLiteral("offertix-%1").arg(contatoreConnessioni.fetchAndAddRelaxed(1));
        std::unique_ptr<Archivio> archivio(new Archivio(nome, percorso));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(percorso);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(attesaMs));
        if (!db.open())
            return Errore{motivo(db.lastError())};
        // Everything is read and checked before anything is written: an unusable file stays
        // as it was. The checks read the file's catalog as it is now, once.
        std::optional<Fotografia> fotografia;
        if (auto catalogo = catalogoFile(db))
            fotografia.emplace(nome, std::move(*catalogo));
        QStringList mancanti;
        if (auto e = archivio->controllaSchema(mancanti); !e)
            return Errore{e.errore()};
        if (auto e = archivio->controllaLunghezza(); !e)
            return Errore{e.errore()};
        const auto mancantiOfferta = tabelleOffertaMancanti(db);
        if (!mancantiOfferta)
            return Errore{mancantiOfferta.errore()};
        // What is made from here on is not in the snapshot.
        fotografia.reset();
        // A file with nothing to make is only read until the check has spoken: the check may
        // go aside, and the first write waits for it.
        if (verifica == Verifica::InDisparte && mancanti.isEmpty() && mancantiOfferta->isEmpty() &&
            archivio->giaCompleto()) {
            Archivio* a = archivio.get();
            if (anticipata) {
                anticipata->procedi(revisioniMancanti(), [a] { a->attendiVerifica(); });
                archivio->m_verifica = std::move(anticipata);
                archivio->m_verificaConclusa = false;
                return archivio;
            }
        }
        // Read before the checks, of a file that is not to be kept as it is: dropped, and its
        // connection closed before anything is written.
        anticipata.reset();
        if (auto e = archivio->controllaIntegrita(); !e)
            return Errore{e.errore()};
        if (auto e = archivio->creaMancanti(mancanti); !e)
            return Errore{e.errore()};
        // The tables of the quote and of the register beside the six: a file that cannot take
        // them now (read-only) still serves the register, and what needs them says why it fails.
        creaTabelleAggiunte(db);
        archivio->creaTabelleOfferta(*mancantiOfferta);
        archivio->preparaRevisioni();
        // Choosing a model by its description searches Modello.descr: an index keeps that
        // search short however large the register grows. Files made before it existed get it
        // here, once they are known to be usable; when one cannot take it (read-only, held by
        // another program) the search still works, by reading the table.
        QSqlQuery(db).exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Modello_descr ON Modello (descr)"));
        return archivio;
    };
    auto esito = aperto();
    if (!esito)
        r.accaduto = accaduto(prima, traccia(percorso), percorso);
    return esito;
}

// Each table of the program's schema against the file: a missing one is to be made; one there
// must be a table, hold every column with its declared type, accept a row that sets only the
// program's columns, and have the unique index on codice where the program makes one. Names
// are checked on every table first, so the most plain fault is the one reported.
Esito<void> Archivio::controllaSchema(QStringList& mancanti) const {
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    struct Trovata {
        const Tabella* tabella;
        TabellaTrovata t;
    };
    QList<Trovata> trovate;
    for (const Tabella& t : tabelle()) {
        auto trovata = trovaTabella(db, QLatin1String(t.nome));
        if (!trovata)
            return Errore{trovata.errore()};
        if (trovata->genere.isEmpty()) {
            mancanti << QLatin1String(t.nome);
            continue;
        }
        if (trovata->genere != QLatin1String(t.genere))
            return Errore{QStringLiteral("al posto della tabella %1 il %2 ha una vista")
                              .arg(QLatin1String(t.nome),
                                   m_server ? QStringLiteral("server") : QStringLiteral("file"))};
        QStringList proprie = QStringList{QStringLiteral("codice")} + nomi(t.colonne);
        // On the server the order of insertion is a column of its own.
        if (m_server)
            proprie << QStringLiteral("ordine");
        for (const QString& c : proprie)
            if (!trovata->tipi.contains(c))
                return Errore{
                    QStringLiteral("nella tabella %1 manca la colonna %2").arg(QLatin1String(t.nome), c)};
        trovate << Trovata{&t, *trovata};
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    for (const Trovata& trovata : trovate) {
        const Tabella& t = *trovata.tabella;
        const QString nome = QLatin1String(t.nome);
        for (const Colonna& c :
             QList<Colonna>{{QStringLiteral("codice"), QStringLiteral("INTEGER")}} + t.colonne) {
            const QString dichiarato = trovata.t.tipi.value(c.nome);
            const QString atteso = m_server ? tipoServer(c.tipo) : c.tipo;
            if (dichiarato.compare(atteso, Qt::CaseInsensitive) != 0)
                return Errore{QStringLiteral("nella tabella %1 la colonna %2 è di tipo %3 invece di %4")
                                  .arg(nome, c.nome,
                                       dichiarato.isEmpty() ? QStringLiteral("non dichiarato") : dichiarato,
                                       atteso)};
        }
        const QStringList proprie =
            QStringList{QStringLiteral("codice"), QStringLiteral("ordine")} + nomi(t.colonne);
        for (const QString& c : trovata.t.obbligatorie)
            if (!proprie.contains(c.toLower()))
                return Errore{QStringLiteral("la tabella %1 ha una colonna %2 che il programma non conosce e "
                                             "che non ammette valori vuoti")
                                  .arg(nome, c)};
        if (!t.codiceUnico)
            continue;
        if (m_server || trovata.t.indiciLetti) {
            if (!trovata.t.codiceUnico)
                return Errore{QStringLiteral("nella tabella %1 il codice non è unico: manca l'indice che "
                                             "tiene una sola riga per modello")
                                  .arg(nome)};
            continue;
        }
        if (m_server)
            q.prepare(QStringLiteral("SELECT count(*) FROM pg_index i JOIN pg_attribute a ON a.attrelid = "
                                     "i.indrelid AND a.attnum = "
                                     "i.indkey[0] WHERE i.indrelid = to_regclass(lower(?)) AND i.indisunique "
                                     "AND i.indnkeyatts = 1 "
                                     "AND i.indpred IS NULL AND a.attname = 'codice'"));
        else
            q.prepare(QStringLiteral(
                "SELECT count(*) FROM pragma_index_list(?) AS l WHERE l.\"unique\" = 1 AND l.partial = 0 "
                "AND (SELECT count(*) FROM pragma_index_info(l.name)) = 1 "
                "AND (SELECT name FROM pragma_index_info(l.name)) = 'codice' COLLATE NOCASE"));
        q.addBindValue(nome);
        if (!q.exec() || !q.next())
            return errore(q);
        if (q.value(0).toInt() == 0)
            return Errore{QStringLiteral("nella tabella %1 il codice non è unico: manca l'indice che "
                                         "tiene una sola riga per modello")
                              .arg(nome)};
        q.finish();
    }
    return {};
}

// A file cut short (an interrupted copy, a disk that filled up elsewhere) opens and reads as if
// whole until a missing page is reached, and SQLite rounds a partial last page up. Its length
// must be the whole pages its header counts. Checked under a read lock, so that another
// program cannot grow the file meanwhile, and after SQLite has rolled back what a crash left
// half-way. A file in WAL mode keeps pages in its -wal file and is not measured.
Esito<void> Archivio::controllaLunghezza() const {
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode")) || !q.next())
        return errore(q);
    if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return {};
    q.finish();
    if (!q.exec(QStringLiteral("BEGIN")))
        return errore(q);
    struct Fine {
        const QSqlDatabase& db;
        ~Fine() { QSqlQuery(db).exec(QStringLiteral("COMMIT")); }
    } fine{db};
    if (!q.exec(QStringLiteral("SELECT c.page_count, s.page_size FROM pragma_page_count() AS c, "
                               "pragma_page_size() AS s")) ||
        !q.next())
        return errore(q);
    const qint64 attesa = q.value(0).toLongLong() * q.value(1).toLongLong();
    const qint64 pagina = q.value(1).toLongLong();
    q.finish();
    const qint64 lunghezza = QFileInfo(m_percorso).size();
    if (lunghezza < attesa)
        return Errore{QStringLiteral("il file è troncato o danneggiato: è lungo %1 byte invece di %2")
                          .arg(lunghezza)
                          .arg(attesa)};
    if (pagina > 0 && lunghezza % pagina != 0)
        return Errore{QStringLiteral("il file è danneggiato: la sua lunghezza, %1 byte, non è fatta di "
                                     "pagine intere da %2")
                          .arg(lunghezza)
                          .arg(pagina)};
    if (lunghezza > attesa)
        return Errore{QStringLiteral("il file è più lungo di quanto dice la sua intestazione (%1 byte invece "
                                     "di %2): è danneggiato o non è di Offertix")
                          .arg(lunghezza)
                          .arg(attesa)};
    return {};
}

// SQLite's quick check reads every page of the file (21 to 48 ms for 100,000 models): a damaged
// one is found before anything is written to it.
Esito<void> Archivio::controllaIntegrita() const {
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA quick_check(100)")))
        return errore(q);
    int guasti = 0;
    while (q.next())
        if (q.value(0).toString() != QLatin1String("ok"))
            ++guasti;
    if (q.lastError().isValid())
        return errore(q);
    if (guasti > 0)
        return Errore{QStringLiteral("il file è danneggiato: il controllo di SQLite vi trova %1%2 errori")
                          .arg(guasti >= 100 ? QStringLiteral("almeno ") : QString())
                          .arg(guasti)};
    return {};
}

bool Archivio::giaCompleto() const {
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index')")))
        return false;
    QSet<QString> presenti;
    while (q.next())
        presenti.insert(q.value(0).toString().toLower());
    if (q.lastError().isValid())
        return false;
    QStringList attesi = tabelleDelProgramma();
    for (const TabellaRevisione& r : tabelleRevisione())
        attesi << QLatin1String(r.nome) + QStringLiteral("_revisione");
    attesi << QStringLiteral("Modello_descr");
    for (const QString& nome : attesi)
        if (!presenti.contains(nome.toLower()))
            return false;
    return true;
}

bool Archivio::elencoInArrivo() const {
    return m_verifica && m_verifica->elencoInLettura();
}

void Archivio::quandoElencoPronto(std::function<void()> fatto) {
    if (m_verifica) {
        m_verifica->quandoElencoPronto(std::move(fatto));
        return;
    }
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(fatto));
}

std::optional<ElencoCompatto> Archivio::prendiElencoInDisparte() const {
    return m_verifica ? m_verifica->prendiElenco() : std::nullopt;
}

void Archivio::attendiVerifica() const {
    // A server whose look for old summaries was left for now.
    if (m_migrazioneRinviata) {
        m_migrazioneRinviata = false;
        const_cast<Archivio*>(this)->migraRevisioni();
    }
    if (!m_verifica || m_verificaConclusa)
        return;
    m_verificaConclusa = true;
    auto risultato = m_verifica->attendi();
    // When it could not run aside (the file held meanwhile), it runs here, as at an opening.
    if (risultato.stato == VerificaInDisparte::Stato::NonEseguita) {
        const auto e = controllaIntegrita();
        risultato.stato = e ? VerificaInDisparte::Stato::Integro : VerificaInDisparte::Stato::Danneggiato;
        risultato.revisioniDaFare = true;
    }
    if (risultato.stato == VerificaInDisparte::Stato::Danneggiato) {
        // As damage met by an operation: every write refused from now on, said once.
        if (!m_danneggiato) {
            m_danneggiato = true;
            if (m_avvisoDanno)
                m_avvisoDanno();
        }
        return;
    }
    // What the opening left for after the check: old summaries get their first revision.
    if (risultato.revisioniDaFare)
        const_cast<Archivio*>(this)->preparaRevisioni();
}

Esito<void> Archivio::creaMancanti(const QStringList& mancanti) {
    if (mancanti.isEmpty())
        return {};
    return inTransazione([&]() -> Esito<void> {
        for (const Tabella& t : tabelle()) {
            if (!mancanti.contains(QLatin1String(t.nome)))
                continue;
            if (auto e = esegui(creaTabella(t)); !e)
                return e;
        }
        return {};
    });
}

Esito<void> Archivio::inUnaTransazione(const std::function<Esito<void>()>& lavoro) {
    return inTransazione(lavoro);
}

Esito<void> Archivio::inTransazione(const std::function<Esito<void>()>& lavoro) {
    // The list read aside is the register before this write.
    if (m_verifica)
        m_verifica->scartaElenco();
    // Nothing is written before the file's check has spoken.
    attendiVerifica();
    // A file found damaged is left as it is, for recovery.
    if (m_danneggiato)
        return Errore{QStringLiteral("il file è danneggiato: per non peggiorarlo il programma non vi "
                                     "scrive più nulla")};
    // Inside an open transaction the work joins it: the outer one commits or rolls back.
    if (m_inTransazione)
        return lavoro();
    struct Aperta {
        bool& stato;
        explicit Aperta(bool& s) : stato(s) { stato = true; }
        ~Aperta() { stato = false; }
    };
    // IMMEDIATE takes the write lock at once, so two programs queue on the busy timeout
    // instead of one of them failing when it upgrades a read lock. The server locks rows and
    // keys as the statements reach them.
    if (auto e = esegui(m_server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")); !e)
        return e;
    const Esito<void> esito = [&] {
        const Aperta aperta(m_inTransazione);
        return lavoro();
    }();
    if (!esito) {
        (void)esegui(QStringLiteral("ROLLBACK"));
        return esito;
    }
    if (auto e = esegui(QStringLiteral("COMMIT")); !e) {
        (void)esegui(QStringLiteral("ROLLBACK"));
        return e;
    }
    avvisaScrittura();
    return {};
}

Esito<bool> Archivio::scriviRiga(const QString& tabella, const QString& dove, const QVariantList& chiave,
                                 const QStringList& colonne, const QVariantList& valori) {
    const auto aggiorna = [&]() -> Esito<bool> {
        QStringList assegna;
        for (const QString& c : colonne)
            assegna << c + QStringLiteral(" = ?");
        QSqlQuery& q = istruzione(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                      .arg(tabella, assegna.join(QStringLiteral(", ")), dove));
        if (!esegui(q, valori + chiave))
            return errore(q);
        return q.numRowsAffected() > 0;
    };
    if (!dove.isEmpty()) {
        const auto aggiornata = aggiorna();
        if (!aggiornata)
            return Errore{aggiornata.errore()};
        if (*aggiornata)
            return false;
    }
    const QStringList segnaposti(colonne.size(), QStringLiteral("?"));
    QSqlQuery& q = istruzione(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tabella, colonne.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", "))));
    // On the server another program may add the same code between the update and the insert
    // (SQLite's write lock rules that out). A failed statement spoils the whole transaction
    // there, so the insert runs under a savepoint and, when the code was taken, the update
    // goes over the other program's row, as it would have a moment later.
    const bool salvagente = m_server && !dove.isEmpty();
    if (salvagente)
        if (auto e = esegui(QStringLiteral("SAVEPOINT scrivi_riga")); !e)
            return Errore{e.errore()};
    if (!esegui(q, valori)) {
        const bool preso = salvagente && q.lastError().nativeErrorCode() == QLatin1String("23505");
        const Errore e = errore(q);
        if (!preso)
            return e;
        if (auto r = esegui(QStringLiteral("ROLLBACK TO SAVEPOINT scrivi_riga")); !r)
            return Errore{r.errore()};
        const auto aggiornata = aggiorna();
        if (!aggiornata)
            return Errore{aggiornata.errore()};
        return false;
    }
    if (salvagente)
        if (auto e = esegui(QStringLiteral("RELEASE SAVEPOINT scrivi_riga")); !e)
            return Errore{e.errore()};
    return true;
}

Esito<QList<Modello>> Archivio::modelli() const {
#ifdef OFFERTIX_LIBPQ
    if (m_server) {
        ricollegaSeServe();
        if (PGconn* c = connessionePg(QSqlDatabase::database(m_connessione, false)))
            return modelliPg(c);
    }
#endif
    QSqlQuery& q = istruzione(QStringLiteral("SELECT codice, descr FROM Modello ORDER BY rowid"));
    const Finisci fine{q};
    if (!esegui(q))
        return errore(q);
    QList<Modello> elenco;
    // The driver hands integers over as 64-bit: taking them so skips a conversion per row.
    while (q.next())
        elenco.append(Modello{qint32(q.value(0).toLongLong()), q.value(1).toString()});
    if (q.lastError().isValid())
        return errore(q);
    return elenco;
}

// The first model in table order whose column (a constant of this file) holds the value.
Esito<std::optional<Modello>> Archivio::primoModello(const char* colonna, const QVariant& valore) const {
    // The two texts of the finds made once, not again at each search.
    static const QString perCodice =
        QStringLiteral("SELECT codice, descr FROM Modello WHERE codice = ? ORDER BY rowid LIMIT 1");
    static const QString perDescrizione =
        QStringLiteral("SELECT codice, descr FROM Modello WHERE descr = ? ORDER BY rowid LIMIT 1");
    const QString sql = qstrcmp(colonna, "codice") == 0 ? perCodice
                        : qstrcmp(colonna, "descr") == 0
                            ? perDescrizione
                            : QStringLiteral("SELECT codice, descr FROM Modello WHERE %1 = ? ORDER BY "
                                             "rowid LIMIT 1")
                                  .arg(QLatin1String(colonna));
    QSqlQuery& q = istruzione(sql);
    const Finisci fine{q};
    if (!esegui(q, {valore}))
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<Modello>>(errore(q)) : std::optional<Modello>();
    return std::optional<Modello>(Modello{q.value(0).toInt(), q.value(1).toString()});
}

Esito<std::optional<Modello>> Archivio::trovaPerCodice(qint32 codice) const {
    return primoModello("codice", codice);
}

Esito<std::optional<Modello>> Archivio::trovaPerDescrizione(const QString& descr) const {
    if (descr.isEmpty())
        return std::optional<Modello>();
    return primoModello("descr", descr);
}

Esito<bool> Archivio::modelloEsiste(qint32 codice) const {
    if (m_server) {
        // Inside a write: the model's row stays until this transaction ends, so a deletion by
        // another program waits for it, or is seen when it came first. (SQLite's write lock does
        // the same for the whole file.)
        QSqlQuery& q = istruzione(QStringLiteral("SELECT 1 FROM Modello WHERE codice = ? FOR SHARE"));
        const Finisci fine{q};
        if (!esegui(q, {codice}))
            return errore(q);
        const bool c = q.next();
        if (q.lastError().isValid())
            return errore(q);
        return c;
    }
    const auto trovato = trovaPerCodice(codice);
    if (!trovato)
        return Errore{trovato.errore()};
    return trovato->has_value();
}

Esito<bool> Archivio::salvaModello(const Modello& modello) {
    bool aggiunto = false;
    const auto esito = inTransazione([&]() -> Esito<void> {
        const auto scritto =
            scriviRiga(QStringLiteral("Modello"), QStringLiteral("codice = ?"), {modello.codice},
                       {QStringLiteral("codice"), QStringLiteral("descr")}, {modello.codice, modello.descr});
        if (!scritto)
            return Errore{scritto.errore()};
        aggiunto = *scritto;
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return aggiunto;
}

Esito<bool> Archivio::aggiungiModello(const Modello& modello) {
    bool aggiunto = false;
    const auto esito = inTransazione([&]() -> Esito<void> {
        // One statement that adds only when the code is still free: no other program can take
        // it between the look and the add, on a file (under the write lock) or on a server.
        QSqlQuery& q = istruzione(QStringLiteral(
            "INSERT INTO Modello (codice, descr) VALUES (?, ?) ON CONFLICT (codice) DO NOTHING"));
        if (!esegui(q, {modello.codice, modello.descr}))
            return errore(q);
        aggiunto = q.numRowsAffected() == 1;
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return aggiunto;
}

Esito<bool> Archivio::eliminaModello(qint32 codice) {
    bool eliminato = false;
    const auto esito = inTransazione([&]() -> Esito<void> {
        QSqlQuery& q = istruzione(QStringLiteral("DELETE FROM Modello WHERE codice = ?"));
        if (!esegui(q, {codice}))
            return errore(q);
        if (q.numRowsAffected() <= 0)
            return {};
        eliminato = true;
        for (const TabellaPerModello& t : tabellePerModello()) {
            QSqlQuery& r =
                istruzione(QStringLiteral("DELETE FROM %1 WHERE codice = ?").arg(QLatin1String(t.nome)));
            if (!esegui(r, {codice}))
                return errore(r);
        }
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return eliminato;
}

Esito<qint64> Archivio::prossimoCodice() const {
    QSqlQuery& q = istruzione(QStringLiteral("SELECT MAX(codice) FROM Modello"));
    const Finisci fine{q};
    if (!esegui(q))
        return errore(q);
    if (!q.next() || q.value(0).isNull())
        return qint64(1);
    return q.value(0).toLongLong() + 1;
}

QString Archivio::nomeTabella(Foglio foglio) {
    switch (foglio) {
    case Foglio::Costi:
        return QStringLiteral("Costi");
    case Foglio::Lavorazioni:
        return QStringLiteral("Lavorazioni");
    case Foglio::Materiali:
        return QStringLiteral("Materiali");
    case Foglio::Totali:
        return QStringLiteral("Totali");
    }
    return {};
}

QStringList Archivio::colonne(Foglio foglio) {
    const QString nome = nomeTabella(foglio);
    for (const Tabella& t : tabelle())
        if (nome == QLatin1String(t.nome))
            return nomi(t.colonne);
    return {};
}

namespace {

// What the row read of one sheet needs, made once: the statement's text, which is also the key
// of its kept statement, and the row with every column empty. Each read copies that row and
// fills its values in the map's order, no key built, looked up or compared; colonnaDi gives,
// for the row's keys in that order, the statement's column that holds each value.
struct LetturaFoglio {
    QString sql;
    QByteArray sqlUtf8;
    Riga vuota;
    std::vector<int> colonnaDi;
};

const LetturaFoglio& letturaFoglio(Foglio foglio) {
    static const std::array<LetturaFoglio, 4> letture = [] {
        std::array<LetturaFoglio, 4> l;
        for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali}) {
            LetturaFoglio& lf = l[size_t(f)];
            const QStringList nomi = Archivio::colonne(f);
            lf.sql = QStringLiteral("SELECT %1 FROM %2 WHERE codice = ? ORDER BY rowid LIMIT 1")
                         .arg(nomi.join(QStringLiteral(", ")), Archivio::nomeTabella(f));
            lf.sqlUtf8 = lf.sql.toUtf8();
            for (const QString& n : nomi)
                lf.vuota.insert(n, std::nullopt);
            for (auto it = lf.vuota.cbegin(); it != lf.vuota.cend(); ++it)
                lf.colonnaDi.push_back(int(nomi.indexOf(it.key())));
        }
        return l;
    }();
    return letture[size_t(foglio)];
}

const QString& testoParametri() {
    static const QString sql =
        QStringLiteral("SELECT codice, %1 FROM Parametri ORDER BY rowid LIMIT 1")
            .arg(nomi(numerate("p", NumeroParametri, "REAL")).join(QStringLiteral(", ")));
    return sql;
}

// The row with the value of each column, valore(i) being the statement's column i.
template <class V> Riga riempi(const LetturaFoglio& l, V valore) {
    Riga riga = l.vuota;
    auto indice = l.colonnaDi.cbegin();
    for (auto it = riga.begin(); it != riga.end(); ++it, ++indice)
        it.value() = valore(*indice);
    return riga;
}

#ifdef OFFERTIX_SQLITE_DIRETTO
// The slots of Archivio::m_letture: the four sheets by Foglio, then the parameters.
constexpr size_t PostoParametri = 4;

// The kept statement of a row read, prepared on first use on SQLite's handle under the
// connection; none on another engine, or when it cannot be prepared (then the read goes
// through Qt SQL, which reports why).
sqlite3_stmt* letturaDiretta(sqlite3_stmt*& posto, const QString& connessione, const QByteArray& sql) {
    if (posto)
        return posto;
    sqlite3* maniglia = manigliaSqlite(QSqlDatabase::database(connessione, false));
    if (!maniglia)
        return nullptr;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(maniglia, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    posto = s;
    return s;
}

// Column i as Qt's driver hands it over: what the reads through Qt SQL convert.
QVariant comeDalDriver(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
    default:
        return QString(static_cast<const QChar*>(sqlite3_column_text16(s, i)),
                       sqlite3_column_bytes16(s, i) / 2);
    }
}

// A value column as comeNumero reads it through Qt SQL: numbers straight, a text or a blob
// through the driver's QVariant, so that both paths read alike.
std::optional<double> numeroSqlite(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return double(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, i);
    default:
        return comeNumero(comeDalDriver(s, i));
    }
}

// A code column as QVariant::toInt reads it through Qt SQL.
qint32 codiceSqlite(sqlite3_stmt* s, int i) {
    if (sqlite3_column_type(s, i) == SQLITE_INTEGER) {
        const sqlite3_int64 n = sqlite3_column_int64(s, i);
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
            return qint32(n);
    }
    return comeDalDriver(s, i).toInt();
}

// The error of a step, as Qt's driver reports it for the same code on the same handle.
QSqlError erroreDiLettura(sqlite3_stmt* s, int codice) {
    return QSqlError(QStringLiteral("Unable to fetch row"),
                     QString(static_cast<const QChar*>(sqlite3_errmsg16(sqlite3_db_handle(s)))),
                     QSqlError::ConnectionError, QString::number(codice));
}
#endif

} // namespace

Esito<std::optional<Riga>> Archivio::caricaRiga(Foglio foglio, qint32 codice) const {
    const LetturaFoglio& l = letturaFoglio(foglio);
#ifdef OFFERTIX_SQLITE_DIRETTO
    if (!m_server)
        if (sqlite3_stmt* s = letturaDiretta(m_letture[size_t(foglio)], m_connessione, l.sqlUtf8)) {
            sqlite3_bind_int(s, 1, codice);
            const int passo = sqlite3_step(s);
            std::optional<Riga> riga;
            if (passo == SQLITE_ROW)
                riga = riempi(l, [s](int i) { return numeroSqlite(s, i); });
            // Reset at once: a statement left on its row would hold the file's read lock.
            sqlite3_reset(s);
            if (passo == SQLITE_ROW || passo == SQLITE_DONE)
                return riga;
            return errore(erroreDiLettura(s, passo));
        }
#endif
    QSqlQuery& q = istruzione(l.sql);
    const Finisci fine{q};
    if (!esegui(q, {codice}))
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<Riga>>(errore(q)) : std::optional<Riga>();
    return std::optional<Riga>(riempi(l, [&q](int i) { return comeNumero(q.value(i)); }));
}

Esito<void> Archivio::salvaRiga(Foglio foglio, qint32 codice, const Riga& riga) {
    const QStringList nomi = colonne(foglio);
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    return inTransazione([&]() -> Esito<void> {
        QVariantList valori{codice};
        for (const QString& c : nomi)
            valori << comeValore(riga.value(c));
        const auto scritto = scriviRiga(nomeTabella(foglio), QStringLiteral("codice = ?"), {codice},
                                        QStringList{QStringLiteral("codice")} + nomi, valori);
        if (!scritto)
            return Errore{scritto.errore()};
        // A stored summary is a confirmed quote: its moment goes with it.
        if (foglio == Foglio::Totali) {
            if (auto e = registraConferma(db, codice); !e)
                return e;
            // The model's history keeps it too; code 0 is no model's.
            if (codice != 0)
                return registraRevisione(codice, riga);
        }
        return {};
    });
}

namespace {

// The checks of a guarded store, inside its transaction: the model, then the row.
template <class R, class Leggi, class Scrivi>
Esito<Controllo<R>> controllata(qint32 codice, const Lettura<R>& letta,
                                const std::function<Esito<bool>(qint32)>& esiste, Leggi leggi,
                                Scrivi scrivi) {
    Controllo<R> esito;
    if (letta.conModello && codice != 0) {
        const auto c = esiste(codice);
        if (!c)
            return Errore{c.errore()};
        if (!*c) {
            esito.stato = Controllo<R>::Stato::ModelloEliminato;
            return esito;
        }
    }
    auto ora = leggi();
    if (!ora)
        return Errore{ora.errore()};
    if (letta.confronta && *ora != letta.riga) {
        esito.stato = Controllo<R>::Stato::Cambiata;
        esito.ora = *ora;
        return esito;
    }
    if (auto s = scrivi(); !s)
        return Errore{s.errore()};
    auto scritta = leggi();
    if (!scritta)
        return Errore{scritta.errore()};
    esito.ora = *scritta;
    return esito;
}

} // namespace

Esito<Controllo<Riga>> Archivio::salvaRigaControllata(Foglio foglio, qint32 codice, const Riga& riga,
                                                      const Lettura<Riga>& letta) {
    std::optional<Controllo<Riga>> risultato;
    const auto esito = inTransazione([&]() -> Esito<void> {
        // The look and the store of one sheet's row by two programs on a server follow each
        // other, as SQLite's write lock makes them on a file.
        if (m_server) {
            QSqlQuery& q = istruzione(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?), ?)"));
            const Finisci fine{q};
            if (!esegui(q, {nomeTabella(foglio), codice}))
                return errore(q);
        }
        auto r = controllata<Riga>(
            codice, letta, [this](qint32 c) { return modelloEsiste(c); },
            [&] { return caricaRiga(foglio, codice); }, [&] { return salvaRiga(foglio, codice, riga); });
        if (!r)
            return Errore{r.errore()};
        risultato = *r;
        // Nothing written when a check says no: the transaction holds nothing to commit.
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return *risultato;
}

Esito<std::optional<RigaParametri>> Archivio::leggiParametri() const {
#ifdef OFFERTIX_SQLITE_DIRETTO
    static const QByteArray sqlUtf8 = testoParametri().toUtf8();
    if (!m_server)
        if (sqlite3_stmt* s = letturaDiretta(m_letture[PostoParametri], m_connessione, sqlUtf8)) {
            const int passo = sqlite3_step(s);
            std::optional<RigaParametri> riga;
            if (passo == SQLITE_ROW) {
                riga.emplace();
                riga->codice = codiceSqlite(s, 0);
                for (int i = 0; i < NumeroParametri; ++i)
                    riga->p[size_t(i)] = numeroSqlite(s, i + 1);
            }
            sqlite3_reset(s);
            if (passo == SQLITE_ROW || passo == SQLITE_DONE)
                return riga;
            return errore(erroreDiLettura(s, passo));
        }
#endif
    QSqlQuery& q = istruzione(testoParametri());
    const Finisci fine{q};
    if (!esegui(q))
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<RigaParametri>>(errore(q))
                                       : std::optional<RigaParametri>();
    RigaParametri riga;
    riga.codice = q.value(0).toInt();
    for (int i = 0; i < NumeroParametri; ++i)
        riga.p[size_t(i)] = comeNumero(q.value(i + 1));
    return std::optional<RigaParametri>(riga);
}

namespace {

QVariantList valoriParametri(const RigaParametri& riga) {
    QVariantList valori{riga.codice};
    for (const auto& p : riga.p)
        valori << comeValore(p);
    return valori;
}

QStringList colonneParametri() {
    return QStringList{QStringLiteral("codice")} + nomi(numerate("p", NumeroParametri, "REAL"));
}

} // namespace

Esito<void> Archivio::salvaParametri(const RigaParametri& riga) {
    return inTransazione([&]() -> Esito<void> {
        // Two programs storing the first row of an empty table on a server would add two.
        if (m_server)
            if (auto e = esegui(QStringLiteral("LOCK TABLE Parametri IN SHARE ROW EXCLUSIVE MODE")); !e)
                return e;
        const auto scritto =
            scriviRiga(QStringLiteral("Parametri"),
                       QStringLiteral("rowid = (SELECT rowid FROM Parametri ORDER BY rowid LIMIT 1)"), {},
                       colonneParametri(), valoriParametri(riga));
        if (!scritto)
            return Errore{scritto.errore()};
        return {};
    });
}

Esito<void> Archivio::aggiungiParametri(const RigaParametri& riga) {
    return inTransazione([&]() -> Esito<void> {
        const auto scritto =
            scriviRiga(QStringLiteral("Parametri"), QString(), {}, colonneParametri(), valoriParametri(riga));
        if (!scritto)
            return Errore{scritto.errore()};
        return {};
    });
}

Esito<Controllo<RigaParametri>> Archivio::salvaParametriControllati(const RigaParametri& riga,
                                                                    const Lettura<RigaParametri>& letta) {
    std::optional<Controllo<RigaParametri>> risultato;
    const auto esito = inTransazione([&]() -> Esito<void> {
        auto r = controllata<RigaParametri>(
            riga.codice, letta, [this](qint32 c) { return modelloEsiste(c); },
            [&] { return leggiParametri(); }, [&] { return salvaParametri(riga); });
        if (!r)
            return Errore{r.errore()};
        risultato = *r;
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return *risultato;
}

// ---- the quote for the customer ----

namespace {

struct TabellaOfferta {
    const char* nome;
    QStringList colonne;
    const char* crea;
};

// Tables the quote added to the six of the register. Offerta's text is shared with the code
// that copies a model, which makes the same table when it finds none.
const QList<TabellaOfferta>& tabelleOfferta() {
    static const QList<TabellaOfferta> elenco = {
        {"Offerta",
         {"codice", "cliente", "riferimento", "data", "validita", "note", "dettagliato"},
         "CREATE TABLE IF NOT EXISTS Offerta (codice INTEGER NOT NULL UNIQUE, cliente TEXT, riferimento "
         "TEXT, data TEXT, validita INTEGER, note TEXT, dettagliato INTEGER)"},
        {"Azienda",
         {"nome", "indirizzo", "partitaiva", "telefono", "email", "logo", "condizioni", "validita"},
         "CREATE TABLE IF NOT EXISTS Azienda (nome TEXT, indirizzo TEXT, partitaiva TEXT, telefono TEXT, "
         "email TEXT, logo BLOB, condizioni TEXT, validita INTEGER)"},
    };
    return elenco;
}

QVariant testoOVuoto(const QString& testo) {
    return testo.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(testo);
}

} // namespace

namespace {

Esito<QStringList> tabelleOffertaMancanti(const QSqlDatabase& db) {
    QStringList mancanti;
    for (const TabellaOfferta& t : tabelleOfferta()) {
        const auto trovata = trovaTabella(db, QLatin1String(t.nome));
        if (!trovata)
            return Errore{trovata.errore()};
        const QStringList presenti = trovata->tipi.keys();
        if (presenti.isEmpty()) {
            mancanti << QLatin1String(t.nome);
            continue;
        }
        for (const QString& c : t.colonne)
            if (!presenti.contains(c))
                return Errore{
                    QStringLiteral("nella tabella %1 manca la colonna %2").arg(QLatin1String(t.nome), c)};
    }
    return mancanti;
}

} // namespace

void Archivio::creaTabelleOfferta(const QStringList& mancanti) {
    if (mancanti.isEmpty())
        return;
    // A file that cannot take them now (read-only) still serves the register; the quote's own
    // operations then say why they fail.
    const auto creazione = inTransazione([&]() -> Esito<void> {
        for (const TabellaOfferta& t : tabelleOfferta()) {
            if (!mancanti.contains(QLatin1String(t.nome)))
                continue;
            if (auto e = esegui(QLatin1String(t.crea)); !e)
                return e;
        }
        return {};
    });
    Q_UNUSED(creazione);
}

Esito<std::optional<RigaOfferta>> Archivio::caricaOfferta(qint32 codice) const {
    QSqlQuery& q = istruzione(QStringLiteral("SELECT cliente, riferimento, data, validita, note, dettagliato "
                                             "FROM Offerta WHERE codice = ? ORDER BY rowid LIMIT 1"));
    const Finisci fine{q};
    if (!esegui(q, {codice}))
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<RigaOfferta>>(errore(q))
                                       : std::optional<RigaOfferta>();
    RigaOfferta riga;
    riga.codice = codice;
    riga.cliente = q.value(0).toString();
    riga.riferimento = q.value(1).toString();
    riga.data = QDate::fromString(q.value(2).toString(), Qt::ISODate);
    if (!q.value(3).isNull())
        riga.validita = q.value(3).toInt();
    riga.note = q.value(4).toString();
    riga.dettagliato = q.value(5).isNull() || q.value(5).toInt() != 0;
    return std::optional<RigaOfferta>(riga);
}

Esito<void> Archivio::salvaOfferta(const RigaOfferta& riga) {
    return inTransazione([&]() -> Esito<void> {
        const QVariantList valori = {riga.codice,
                                     testoOVuoto(riga.cliente),
                                     testoOVuoto(riga.riferimento),
                                     riga.data.isValid() ? QVariant(riga.data.toString(Qt::ISODate))
                                                         : QVariant(QMetaType(QMetaType::QString)),
                                     riga.validita,
                                     testoOVuoto(riga.note),
                                     riga.dettagliato ? 1 : 0};
        const auto scritto =
            scriviRiga(QStringLiteral("Offerta"), QStringLiteral("codice = ?"), {riga.codice},
                       {QStringLiteral("codice"), QStringLiteral("cliente"), QStringLiteral("riferimento"),
                        QStringLiteral("data"), QStringLiteral("validita"), QStringLiteral("note"),
                        QStringLiteral("dettagliato")},
                       valori);
        if (!scritto)
            return Errore{scritto.errore()};
        return {};
    });
}

Esito<std::optional<RigaAzienda>> Archivio::leggiAzienda() const {
    QSqlQuery& q = istruzione(QStringLiteral("SELECT nome, indirizzo, partitaiva, telefono, email, logo, "
                                             "condizioni, validita FROM Azienda ORDER BY rowid LIMIT 1"));
    const Finisci fine{q};
    if (!esegui(q))
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<RigaAzienda>>(errore(q))
                                       : std::optional<RigaAzienda>();
    RigaAzienda riga;
    riga.nome = q.value(0).toString();
    riga.indirizzo = q.value(1).toString();
    riga.partitaIva = q.value(2).toString();
    riga.telefono = q.value(3).toString();
    riga.email = q.value(4).toString();
    riga.logo = q.value(5).toByteArray();
    riga.condizioni = q.value(6).toString();
    if (!q.value(7).isNull())
        riga.validita = q.value(7).toInt();
    return std::optional<RigaAzienda>(riga);
}

Esito<void> Archivio::salvaAzienda(const RigaAzienda& riga) {
    return inTransazione([&]() -> Esito<void> {
        if (m_server)
            if (auto e = esegui(QStringLiteral("LOCK TABLE Azienda IN SHARE ROW EXCLUSIVE MODE")); !e)
                return e;
        const QVariantList valori = {testoOVuoto(riga.nome),
                                     testoOVuoto(riga.indirizzo),
                                     testoOVuoto(riga.partitaIva),
                                     testoOVuoto(riga.telefono),
                                     testoOVuoto(riga.email),
                                     riga.logo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                                         : QVariant(riga.logo),
                                     testoOVuoto(riga.condizioni),
                                     riga.validita};
        // One row, the first in table order, as for the parameters.
        const auto scritto =
            scriviRiga(QStringLiteral("Azienda"),
                       QStringLiteral("rowid = (SELECT rowid FROM Azienda ORDER BY rowid LIMIT 1)"), {},
                       {QStringLiteral("nome"), QStringLiteral("indirizzo"), QStringLiteral("partitaiva"),
                        QStringLiteral("telefono"), QStringLiteral("email"), QStringLiteral("logo"),
                        QStringLiteral("condizioni"), QStringLiteral("validita")},
                       valori);
        if (!scritto)
            return Errore{scritto.errore()};
        return {};
    });
}

} // namespace offertix
