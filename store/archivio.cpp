#include "store/archivio.h"
#include "store/archiviointerno.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace offertix {

namespace {

struct Tabella {
    const char* nome;
    QStringList colonne; // value columns, codice excluded
    const char* tipo;    // SQL type of the value columns
};

QStringList numerate(const char* prefisso, int quante) {
    QStringList nomi;
    for (int i = 1; i <= quante; ++i)
        nomi << QStringLiteral("%1%2").arg(QLatin1String(prefisso)).arg(i);
    return nomi;
}

// The six tables, in the order the program opens them.
const QList<Tabella>& tabelle() {
    static const QList<Tabella> elenco = {
        {"Modello", {QStringLiteral("descr")}, "TEXT"},
        {"Parametri", numerate("p", NumeroParametri), "REAL"},
        {"Costi", numerate("v", 5), "REAL"},
        {"Lavorazioni", numerate("v", 35), "REAL"},
        {"Materiali", numerate("v", 23) + numerate("p", 3), "REAL"},
        {"Totali", numerate("v", 11), "REAL"},
    };
    return elenco;
}

QString creaTabella(const Tabella& t) {
    const bool perModello = qstrcmp(t.nome, "Parametri") != 0;
    QString sql =
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (codice INTEGER%2")
            .arg(QLatin1String(t.nome), perModello ? QStringLiteral(" NOT NULL UNIQUE") : QString());
    for (const QString& c : t.colonne) {
        // The option columns of Materiali hold small whole numbers.
        const bool intera = qstrcmp(t.nome, "Materiali") == 0 && c.startsWith(QLatin1Char('p'));
        sql += QStringLiteral(", %1 %2").arg(c, intera ? QStringLiteral("INTEGER") : QLatin1String(t.tipo));
    }
    return sql + QLatin1Char(')');
}

// The reason of a failed statement, in the user's words.
QString motivo(const QSqlError& e) {
    bool ok = false;
    const int codice = e.nativeErrorCode().toInt(&ok) & 0xff;
    if (ok) {
        switch (codice) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return QStringLiteral("il database è in uso da un altro programma; riprovare fra poco");
        case 8: // SQLITE_READONLY
            return QStringLiteral("il file o la sua cartella sono di sola lettura");
        case 10: // SQLITE_IOERR
            return QStringLiteral("errore di lettura o scrittura del file (%1)").arg(e.databaseText());
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return QStringLiteral("il file è danneggiato o non è un database di Offertix");
        case 13: // SQLITE_FULL
            return QStringLiteral("il disco è pieno");
        case 14: // SQLITE_CANTOPEN
            return QStringLiteral("il file non si può aprire");
        default:
            break;
        }
    }
    const QString testo = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return testo.isEmpty() ? QStringLiteral("errore sconosciuto") : testo;
}

Errore errore(const QSqlQuery& q) {
    return Errore{motivo(q.lastError())};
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

// The quote's tables missing from the file; a table there without one of its columns is the
// reason the file is refused. Defined with the quote's operations.
Esito<QStringList> tabelleOffertaMancanti(const QSqlDatabase& db);

// A file cut short (an interrupted copy, a disk that filled up elsewhere) opens and reads as if
// whole until a missing page is reached, and SQLite rounds a partial last page up. Its length
// must be the whole pages its header counts. Checked under a read lock, so that another
// program cannot grow the file meanwhile, and after SQLite has rolled back what a crash left
// half-way. A file in WAL mode keeps pages in its -wal file and is not measured.
Esito<void> controllaLunghezza(const QSqlDatabase& db, const QString& percorso) {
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
    const qint64 lunghezza = QFileInfo(percorso).size();
    if (lunghezza < attesa || (pagina > 0 && lunghezza % pagina != 0))
        return Errore{QStringLiteral("il file è troncato o danneggiato: è lungo %1 byte invece di %2")
                          .arg(lunghezza)
                          .arg(attesa)};
    return {};
}

// A missing file is built under a provisional name beside it ("Offertix-nuovo.mdb") and takes
// its name only once its tables are committed, so a program stopped during its first start
// leaves no empty or half-made file under the real name, which every later start would refuse.
// What such a stop leaves under the provisional name (a hot journal included) is taken up by
// the next start. Two programs starting at once share the provisional file through SQLite's
// locks; the first rename puts it in place, and a rename never replaces a file.
Esito<void> creaFile(const QString& percorso, int attesaMs) {
    const QFileInfo info(percorso);
    const QString provvisorio = info.absoluteDir().filePath(
        QStringLiteral("%1-nuovo%2")
            .arg(info.completeBaseName(),
                 info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix()));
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
                    return errore(q);
                if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                    return errore(q);
                for (const Tabella& t : tabelle())
                    if (!q.exec(creaTabella(t))) {
                        const Errore e = errore(q);
                        q.exec(QStringLiteral("ROLLBACK"));
                        return e;
                    }
                if (!q.exec(QStringLiteral("COMMIT")))
                    return errore(q);
                return {};
            }();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    if (esito && !QFile::rename(provvisorio, percorso)) {
        if (!QFileInfo::exists(percorso))
            return Errore{QStringLiteral("il file nuovo non si può mettere al suo posto")};
        // Another program's file took the name first: this one is not needed.
        QFile::remove(provvisorio);
    }
    return esito;
}

} // namespace

QString motivoSql(const QSqlError& e) {
    return motivo(e);
}

Archivio::Archivio(QString connessione, QString percorso)
    : m_connessione(std::move(connessione)), m_percorso(std::move(percorso)) {}

Archivio::~Archivio() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connessione);
}

Esito<std::unique_ptr<Archivio>> Archivio::apri(const QString& percorso, int attesaMs) {
    if (!QFileInfo::exists(percorso)) {
        // Another program may have put its file in place meanwhile: that one is opened.
        if (const auto creato = creaFile(percorso, attesaMs); !creato && !QFileInfo::exists(percorso))
            return Errore{creato.errore()};
    }
    const QFileInfo info(percorso);
    if (!info.isFile())
        return Errore{info.exists() ? QStringLiteral("non è un file")
                                    : QStringLiteral("il file non si trova")};
    {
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
    }

    const QString nome = QStringLiteral("offertix-%1").arg(contatoreConnessioni.fetchAndAddRelaxed(1));
    std::unique_ptr<Archivio> archivio(new Archivio(nome, percorso));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
    db.setDatabaseName(percorso);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(attesaMs));
    if (!db.open())
        return Errore{motivo(db.lastError())};
    // Read the schema before touching anything: an unusable file stays as it was.
    QStringList mancanti;
    for (const Tabella& t : tabelle()) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)")))
            return errore(q);
        q.addBindValue(QLatin1String(t.nome));
        if (!q.exec())
            return errore(q);
        QStringList presenti;
        while (q.next())
            presenti << q.value(0).toString().toLower();
        if (q.lastError().isValid())
            return errore(q);
        if (presenti.isEmpty()) {
            mancanti << QLatin1String(t.nome);
            continue;
        }
        for (const QString& c : QStringList{QStringLiteral("codice")} + t.colonne) {
            if (!presenti.contains(c))
                return Errore{
                    QStringLiteral("nella tabella %1 manca la colonna %2").arg(QLatin1String(t.nome), c)};
        }
    }
    const auto mancantiOfferta = tabelleOffertaMancanti(db);
    if (!mancantiOfferta)
        return Errore{mancantiOfferta.errore()};
    if (const auto intero = controllaLunghezza(db, percorso); !intero)
        return Errore{intero.errore()};
    if (!mancanti.isEmpty()) {
        const auto creazione = archivio->inTransazione([&]() -> Esito<void> {
            for (const Tabella& t : tabelle()) {
                if (!mancanti.contains(QLatin1String(t.nome)))
                    continue;
                QSqlQuery q(db);
                if (!q.exec(creaTabella(t)))
                    return errore(q);
            }
            return {};
        });
        if (!creazione)
            return Errore{creazione.errore()};
    }
    creaTabelleAggiunte(db);
    // Choosing a model by its description searches Modello.descr: an index keeps that search
    // short however large the register grows. Files made before it existed get it here, once
    // they are known to be usable; when one cannot take it (read-only, held by another
    // program) the search still works, by reading the table.
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Modello_descr ON Modello (descr)"));
    }
    archivio->creaTabelleOfferta(*mancantiOfferta);
    return archivio;
}

Esito<void> Archivio::inUnaTransazione(const std::function<Esito<void>()>& lavoro) {
    return inTransazione(lavoro);
}

Esito<void> Archivio::inTransazione(const std::function<Esito<void>()>& lavoro) {
    // Inside an open transaction the work joins it: the outer one commits or rolls back.
    if (m_inTransazione)
        return lavoro();
    struct Aperta {
        bool& stato;
        explicit Aperta(bool& s) : stato(s) { stato = true; }
        ~Aperta() { stato = false; }
    };
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    QSqlQuery q(db);
    // IMMEDIATE takes the write lock at once, so two programs queue on the busy timeout
    // instead of one of them failing when it upgrades a read lock.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return errore(q);
    const Esito<void> esito = [&] {
        const Aperta aperta(m_inTransazione);
        return lavoro();
    }();
    if (!esito) {
        q.exec(QStringLiteral("ROLLBACK"));
        return esito;
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const Errore e = errore(q);
        q.exec(QStringLiteral("ROLLBACK"));
        return e;
    }
    return {};
}

Esito<QList<Modello>> Archivio::modelli() const {
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT codice, descr FROM Modello ORDER BY rowid")))
        return errore(q);
    QList<Modello> elenco;
    // The driver hands integers over as 64-bit: taking them so skips a conversion per row.
    while (q.next())
        elenco.append(Modello{qint32(q.value(0).toLongLong()), q.value(1).toString()});
    if (q.lastError().isValid())
        return errore(q);
    return elenco;
}

namespace {

// The first model in table order whose column (a constant of this file) holds the value.
Esito<std::optional<Modello>> primoModello(const QSqlDatabase& db, const char* colonna,
                                           const QVariant& valore) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT codice, descr FROM Modello WHERE %1 = ? ORDER BY rowid LIMIT 1")
                  .arg(QLatin1String(colonna)));
    q.addBindValue(valore);
    if (!q.exec())
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<Modello>>(errore(q)) : std::optional<Modello>();
    return std::optional<Modello>(Modello{q.value(0).toInt(), q.value(1).toString()});
}

} // namespace

Esito<std::optional<Modello>> Archivio::trovaPerCodice(qint32 codice) const {
    return primoModello(QSqlDatabase::database(m_connessione, false), "codice", codice);
}

Esito<std::optional<Modello>> Archivio::trovaPerDescrizione(const QString& descr) const {
    if (descr.isEmpty())
        return std::optional<Modello>();
    return primoModello(QSqlDatabase::database(m_connessione, false), "descr", descr);
}

Esito<bool> Archivio::salvaModello(const Modello& modello) {
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    bool aggiunto = false;
    const auto esito = inTransazione([&]() -> Esito<void> {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Modello SET descr = ? WHERE codice = ?"));
        q.addBindValue(modello.descr);
        q.addBindValue(modello.codice);
        if (!q.exec())
            return errore(q);
        if (q.numRowsAffected() > 0)
            return {};
        q.prepare(QStringLiteral("INSERT INTO Modello (codice, descr) VALUES (?, ?)"));
        q.addBindValue(modello.codice);
        q.addBindValue(modello.descr);
        if (!q.exec())
            return errore(q);
        aggiunto = true;
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return aggiunto;
}

Esito<bool> Archivio::eliminaModello(qint32 codice) {
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    bool eliminato = false;
    const auto esito = inTransazione([&]() -> Esito<void> {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM Modello WHERE codice = ?"));
        q.addBindValue(codice);
        if (!q.exec())
            return errore(q);
        if (q.numRowsAffected() <= 0)
            return {};
        eliminato = true;
        for (const TabellaPerModello& t : tabellePerModello()) {
            q.prepare(QStringLiteral("DELETE FROM %1 WHERE codice = ?").arg(QLatin1String(t.nome)));
            q.addBindValue(codice);
            if (!q.exec())
                return errore(q);
        }
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return eliminato;
}

Esito<qint64> Archivio::prossimoCodice() const {
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT MAX(codice) FROM Modello")))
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
            return t.colonne;
    return {};
}

Esito<std::optional<Riga>> Archivio::caricaRiga(Foglio foglio, qint32 codice) const {
    const QStringList nomi = colonne(foglio);
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE codice = ? ORDER BY rowid LIMIT 1")
                  .arg(nomi.join(QStringLiteral(", ")), nomeTabella(foglio)));
    q.addBindValue(codice);
    if (!q.exec())
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<Riga>>(errore(q)) : std::optional<Riga>();
    Riga riga;
    for (int i = 0; i < nomi.size(); ++i)
        riga.insert(nomi[i], comeNumero(q.value(i)));
    return std::optional<Riga>(riga);
}

Esito<void> Archivio::salvaRiga(Foglio foglio, qint32 codice, const Riga& riga) {
    const QStringList nomi = colonne(foglio);
    const QString tabella = nomeTabella(foglio);
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    // A stored summary is a confirmed quote: its moment goes with it.
    const auto conferma = [&] {
        return foglio == Foglio::Totali ? registraConferma(db, codice) : Esito<void>();
    };
    return inTransazione([&]() -> Esito<void> {
        QStringList assegna;
        for (const QString& c : nomi)
            assegna << c + QStringLiteral(" = ?");
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE codice = ?")
                      .arg(tabella, assegna.join(QStringLiteral(", "))));
        for (const QString& c : nomi)
            q.addBindValue(comeValore(riga.value(c)));
        q.addBindValue(codice);
        if (!q.exec())
            return errore(q);
        if (q.numRowsAffected() > 0)
            return conferma();
        QStringList segnaposti(nomi.size() + 1, QStringLiteral("?"));
        q.prepare(QStringLiteral("INSERT INTO %1 (codice, %2) VALUES (%3)")
                      .arg(tabella, nomi.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", "))));
        q.addBindValue(codice);
        for (const QString& c : nomi)
            q.addBindValue(comeValore(riga.value(c)));
        if (!q.exec())
            return errore(q);
        return conferma();
    });
}

Esito<std::optional<RigaParametri>> Archivio::leggiParametri() const {
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT codice, %1 FROM Parametri ORDER BY rowid LIMIT 1")
                  .arg(numerate("p", NumeroParametri).join(QStringLiteral(", "))));
    if (!q.exec())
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

Esito<void> Archivio::salvaParametri(const RigaParametri& riga) {
    const QStringList nomi = numerate("p", NumeroParametri);
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    return inTransazione([&]() -> Esito<void> {
        QStringList assegna;
        for (const QString& c : nomi)
            assegna << c + QStringLiteral(" = ?");
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Parametri SET codice = ?, %1 WHERE rowid = "
                                 "(SELECT rowid FROM Parametri ORDER BY rowid LIMIT 1)")
                      .arg(assegna.join(QStringLiteral(", "))));
        q.addBindValue(riga.codice);
        for (const auto& p : riga.p)
            q.addBindValue(comeValore(p));
        if (!q.exec())
            return errore(q);
        if (q.numRowsAffected() > 0)
            return {};
        QStringList segnaposti(nomi.size() + 1, QStringLiteral("?"));
        q.prepare(QStringLiteral("INSERT INTO Parametri (codice, %1) VALUES (%2)")
                      .arg(nomi.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", "))));
        q.addBindValue(riga.codice);
        for (const auto& p : riga.p)
            q.addBindValue(comeValore(p));
        if (!q.exec())
            return errore(q);
        return {};
    });
}

Esito<void> Archivio::aggiungiParametri(const RigaParametri& riga) {
    const QStringList nomi = numerate("p", NumeroParametri);
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    return inTransazione([&]() -> Esito<void> {
        QSqlQuery q(db);
        QStringList segnaposti(nomi.size() + 1, QStringLiteral("?"));
        q.prepare(QStringLiteral("INSERT INTO Parametri (codice, %1) VALUES (%2)")
                      .arg(nomi.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", "))));
        q.addBindValue(riga.codice);
        for (const auto& p : riga.p)
            q.addBindValue(comeValore(p));
        if (!q.exec())
            return errore(q);
        return {};
    });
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
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        q.addBindValue(QLatin1String(t.nome));
        if (!q.exec())
            return errore(q);
        QStringList presenti;
        while (q.next())
            presenti << q.value(0).toString().toLower();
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
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    // A file that cannot take them now (read-only) still serves the register; the quote's own
    // operations then say why they fail.
    const auto creazione = inTransazione([&]() -> Esito<void> {
        for (const TabellaOfferta& t : tabelleOfferta()) {
            if (!mancanti.contains(QLatin1String(t.nome)))
                continue;
            QSqlQuery q(db);
            if (!q.exec(QLatin1String(t.crea)))
                return errore(q);
        }
        return {};
    });
    Q_UNUSED(creazione);
}

Esito<std::optional<RigaOfferta>> Archivio::caricaOfferta(qint32 codice) const {
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT cliente, riferimento, data, validita, note, dettagliato FROM Offerta "
                             "WHERE codice = ? ORDER BY rowid LIMIT 1"));
    q.addBindValue(codice);
    if (!q.exec())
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
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    return inTransazione([&]() -> Esito<void> {
        const QVariantList valori = {testoOVuoto(riga.cliente),
                                     testoOVuoto(riga.riferimento),
                                     riga.data.isValid() ? QVariant(riga.data.toString(Qt::ISODate))
                                                         : QVariant(QMetaType(QMetaType::QString)),
                                     riga.validita,
                                     testoOVuoto(riga.note),
                                     riga.dettagliato ? 1 : 0};
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Offerta SET cliente = ?, riferimento = ?, data = ?, validita = ?, "
                                 "note = ?, dettagliato = ? WHERE codice = ?"));
        for (const QVariant& v : valori)
            q.addBindValue(v);
        q.addBindValue(riga.codice);
        if (!q.exec())
            return errore(q);
        if (q.numRowsAffected() > 0)
            return {};
        q.prepare(QStringLiteral("INSERT INTO Offerta (codice, cliente, riferimento, data, validita, note, "
                                 "dettagliato) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(riga.codice);
        for (const QVariant& v : valori)
            q.addBindValue(v);
        if (!q.exec())
            return errore(q);
        return {};
    });
}

Esito<std::optional<RigaAzienda>> Archivio::leggiAzienda() const {
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT nome, indirizzo, partitaiva, telefono, email, logo, condizioni, "
                               "validita FROM Azienda ORDER BY rowid LIMIT 1")))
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
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    return inTransazione([&]() -> Esito<void> {
        const QVariantList valori = {testoOVuoto(riga.nome),
                                     testoOVuoto(riga.indirizzo),
                                     testoOVuoto(riga.partitaIva),
                                     testoOVuoto(riga.telefono),
                                     testoOVuoto(riga.email),
                                     riga.logo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                                         : QVariant(riga.logo),
                                     testoOVuoto(riga.condizioni),
                                     riga.validita};
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Azienda SET nome = ?, indirizzo = ?, partitaiva = ?, telefono = ?, "
                                 "email = ?, logo = ?, condizioni = ?, validita = ? WHERE rowid = "
                                 "(SELECT rowid FROM Azienda ORDER BY rowid LIMIT 1)"));
        for (const QVariant& v : valori)
            q.addBindValue(v);
        if (!q.exec())
            return errore(q);
        if (q.numRowsAffected() > 0)
            return {};
        q.prepare(QStringLiteral("INSERT INTO Azienda (nome, indirizzo, partitaiva, telefono, email, logo, "
                                 "condizioni, validita) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant& v : valori)
            q.addBindValue(v);
        if (!q.exec())
            return errore(q);
        return {};
    });
}

} // namespace offertix
