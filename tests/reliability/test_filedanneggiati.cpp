// Damaged and mismatched files at start, and damage met during a session. What SQLite would
// take for the file's own (a -wal, a hot -journal of another file) is refused before SQLite
// reads anything; a damaged page, a table of another kind or type, a code without its unique
// index, a file longer than its header says are refused without writing; the message names the
// file at fault and tells the truth about what happened to it. Damage met while the program
// runs stops every write and ends the program, leaving the file as it is.

#include "store/apertura.h"
#include "store/archivio.h"
#include "store/motorefile.h"
#include "app/avvio.h"
#include "tests/support/fintimessaggi.h"
#include "tests/reliability/verifiche.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace offertix;

namespace {

QString importatore() {
    return QStringLiteral(OFFERTIX_IMPORT);
}

// A register of the program with 400 models and a sheet row each.
void registroBuono(const QString& percorso) {
    auto a = Archivio::apri(percorso);
    QVERIFY2(a.ok(), qPrintable(a.errore()));
    Archivio& archivio = *a.valore();
    const auto scritto = archivio.inUnaTransazione([&]() -> Esito<void> {
        for (int codice = 1; codice <= 400; ++codice) {
            if (const auto e = archivio.salvaModello({codice, QStringLiteral("Stampo %1").arg(codice)}); !e)
                return Errore{e.errore()};
            if (const auto e = archivio.salvaRiga(Foglio::Lavorazioni, codice, {{QStringLiteral("v1"), 1.5}});
                !e)
                return e;
        }
        return {};
    });
    QVERIFY2(scritto.ok(), qPrintable(scritto.errore()));
}

// Statements on a file through a connection of their own; with copiaGiornale the -journal as it
// stands inside the still open transaction is copied there, then the transaction rolled back.
void sql(const QString& percorso, const QStringList& istruzioni, const QString& copiaGiornale = {}) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mano"));
        db.setDatabaseName(percorso);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& i : istruzioni)
            QVERIFY2(q.exec(i), qPrintable(i + QLatin1Char(' ') + q.lastError().text()));
        if (!copiaGiornale.isEmpty()) {
            QFile::remove(copiaGiornale);
            QVERIFY(QFile::copy(percorso + QStringLiteral("-journal"), copiaGiornale));
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mano"));
}

// A write stopped half-way: more pages changed than the cache holds, so SQLite has synced its
// journal (a hot one, with its header written) and written pages into the file.
QStringList interrotta() {
    return {QStringLiteral("PRAGMA cache_size = 10"), QStringLiteral("BEGIN IMMEDIATE"),
            QStringLiteral("CREATE TABLE Interrotta (a)"), QStringLiteral("DELETE FROM Lavorazioni"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "INSERT INTO Interrotta SELECT randomblob(1000) FROM n")};
}

int paginaRadice(const QString& percorso, const QString& tabella) {
    const auto righe = Verifiche::righe(percorso, QStringLiteral("sqlite_master"), true);
    for (const QVariantList& r : righe)
        if (r.value(1).toString() == tabella && r.value(0).toString() == QLatin1String("table"))
            return r.value(3).toInt();
    return 0;
}

// Overwrites one page with junk, the length unchanged; with unCambio the header's change counter
// moves on, as any writer's commit does, so a program that has the file open reads it afresh.
void guastaPagina(const QString& percorso, int pagina, bool unCambio) {
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(qint64(pagina - 1) * 4096));
    QCOMPARE(f.write(QByteArray(4096, '\x5a')), 4096);
    if (unCambio) {
        QVERIFY(f.seek(24));
        QByteArray contatore = f.read(4);
        contatore[3] = char(contatore[3] + 1);
        QVERIFY(f.seek(24));
        f.write(contatore);
        QVERIFY(f.seek(92)); // version-valid-for follows it
        f.write(contatore);
    }
}

void accoda(const QString& percorso, const QByteArray& byte) {
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::Append));
    f.write(byte);
}

void scriviByte(const QString& percorso, qint64 dove, const QByteArray& byte) {
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(dove));
    f.write(byte);
}

using Preparazione = std::function<void(const QString& cartella, const QString& percorso)>;

} // namespace

Q_DECLARE_METATYPE(Preparazione)

class TestFileDanneggiati : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_lavoro = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(m_lavoro); }
    void rifiutati_data();
    void rifiutati();
    void giornaleProprioAnnullato();
    void dannoDuranteLaSessione();
    void dannoTrovatoInDisparte_data();
    void dannoTrovatoInDisparte();
    void verificaInDisparteFileSano();
    void verificaSubitoSeMancaQualcosa();

private:
    QString m_lavoro;
};

void TestFileDanneggiati::rifiutati_data() {
    QTest::addColumn<Preparazione>("prepara");
    QTest::addColumn<QString>("motivo");

    QTest::newRow("-wal di un altro database")
        << Preparazione([](const QString& cartella, const QString& percorso) {
               registroBuono(percorso);
               // A database in WAL mode with committed writes still in its -wal (the connection
               // is open when the -wal is copied: a close would fold it back).
               const QString altro = QDir(cartella).filePath(QStringLiteral("altro/altro.db"));
               QDir().mkpath(QFileInfo(altro).path());
               QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wal"));
               db.setDatabaseName(altro);
               QVERIFY(db.open());
               QSqlQuery q(db);
               QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
               QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
               QVERIFY(q.exec(QStringLiteral("CREATE TABLE Modello (codice INTEGER, descr TEXT)")));
               QVERIFY(q.exec(QStringLiteral("INSERT INTO Modello VALUES (1, 'di un altro')")));
               QVERIFY(QFile::copy(altro + QStringLiteral("-wal"), percorso + QStringLiteral("-wal")));
               q.finish();
               db.close();
               db = QSqlDatabase();
               QSqlDatabase::removeDatabase(QStringLiteral("wal"));
               QDir(QFileInfo(altro).path()).removeRecursively();
           })
        << "Offertix.mdb-wal";
    QTest::newRow("-journal di un file ripristinato da una copia")
        << Preparazione([](const QString& cartella, const QString& percorso) {
               registroBuono(percorso);
               const QString copia = QDir(cartella).filePath(QStringLiteral("copia.bak"));
               QVERIFY(QFile::copy(percorso, copia));
               // The register goes on after the backup, then a writer stops half-way: its
               // journal is left, and the backup is copied back over the file.
               for (int i = 0; i < 3; ++i)
                   sql(percorso,
                       {QStringLiteral("UPDATE Modello SET descr = 'dopo la copia' WHERE codice = %1")
                            .arg(i + 1)});
               const QString giornale = QDir(cartella).filePath(QStringLiteral("giornale"));
               sql(percorso, interrotta(), giornale);
               QVERIFY(QFile::remove(percorso));
               QVERIFY(QFile::rename(copia, percorso));
               QVERIFY(QFile::rename(giornale, percorso + QStringLiteral("-journal")));
           })
        << "Offertix.mdb-journal";
    QTest::newRow("una pagina di tabella sovrascritta")
        << Preparazione([](const QString&, const QString& percorso) {
               registroBuono(percorso);
               guastaPagina(percorso, paginaRadice(percorso, QStringLiteral("Lavorazioni")) + 1, false);
           })
        << "danneggiato";
    QTest::newRow("la pagina di Modello sovrascritta")
        << Preparazione([](const QString&, const QString& percorso) {
               registroBuono(percorso);
               guastaPagina(percorso, paginaRadice(percorso, QStringLiteral("Modello")), false);
           })
        << "danneggiato";
    QTest::newRow("una vista al posto di una tabella") << Preparazione([](const QString&,
                                                                          const QString& percorso) {
        registroBuono(percorso);
        sql(percorso,
            {QStringLiteral("DROP TABLE Costi"),
             QStringLiteral("CREATE VIEW Costi AS SELECT codice, v1, v2, v3, v4, v5 FROM Lavorazioni")});
    }) << "al posto della tabella Costi il file ha una vista";
    QTest::newRow("una colonna di un altro tipo") << Preparazione([](const QString&,
                                                                     const QString& percorso) {
        registroBuono(percorso);
        sql(percorso, {QStringLiteral("DROP TABLE Costi"),
                       QStringLiteral("CREATE TABLE Costi (codice INTEGER NOT NULL UNIQUE, v1 REAL, v2 "
                                      "TEXT, v3 REAL, v4 REAL, v5 REAL)")});
    }) << "nella tabella Costi la colonna v2 è di tipo TEXT invece di REAL";
    QTest::newRow("il codice senza il suo indice unico") << Preparazione([](const QString&,
                                                                            const QString& percorso) {
        registroBuono(percorso);
        sql(percorso,
            {QStringLiteral("DROP TABLE Totali"),
             QStringLiteral("CREATE TABLE Totali (codice INTEGER, v1 REAL, v2 REAL, v3 REAL, v4 "
                            "REAL, v5 REAL, v6 REAL, v7 REAL, v8 REAL, v9 REAL, v10 REAL, v11 REAL)")});
    }) << "nella tabella Totali il codice non è unico";
    QTest::newRow("una colonna estranea che non ammette vuoti") << Preparazione([](const QString&,
                                                                                   const QString& percorso) {
        registroBuono(percorso);
        sql(percorso, {QStringLiteral("ALTER TABLE Costi ADD COLUMN nota TEXT NOT NULL DEFAULT 'x'"),
                       QStringLiteral("DROP TABLE Costi"),
                       QStringLiteral("CREATE TABLE Costi (codice INTEGER NOT NULL UNIQUE, v1 REAL, v2 "
                                      "REAL, v3 REAL, v4 REAL, v5 REAL, nota TEXT NOT NULL)")});
    }) << "la tabella Costi ha una colonna nota che il programma non conosce";
    QTest::newRow("più lungo della sua intestazione")
        << Preparazione([](const QString&, const QString& percorso) {
               registroBuono(percorso);
               accoda(percorso, QByteArray(8 * 4096, '\0'));
           })
        << "più lungo di quanto dice la sua intestazione";
    QTest::newRow("formato sconosciuto") << Preparazione([](const QString&, const QString& percorso) {
        registroBuono(percorso);
        scriviByte(percorso, 44, QByteArray("\0\0\0\x09", 4)); // schema format 9
    }) << "formato che questa versione del programma non sa leggere";
    QTest::newRow("file provvisorio di altro") << Preparazione([](const QString&, const QString& percorso) {
        QFile f(QFileInfo(percorso).dir().filePath(QStringLiteral("Offertix-nuovo.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("questo non è un database\n").repeated(200));
    }) << "il file provvisorio Offertix-nuovo.mdb";
}

void TestFileDanneggiati::rifiutati() {
    QFETCH(Preparazione, prepara);
    QFETCH(QString, motivo);
    QTemporaryDir base;
    const QString cartella = base.filePath(QStringLiteral("programma"));
    QVERIFY(QDir().mkpath(cartella));
    const QString percorso = QDir(cartella).filePath(QString::fromLatin1(Avvio::NomeFile));
    prepara(base.path(), percorso);
    if (QTest::currentTestFailed())
        return;
    const auto prima = Verifiche::fotografia(cartella);

    FintiMessaggi messaggi;
    const auto archivio = Avvio::apriArchivio(cartella, messaggi, importatore());
    QVERIFY(!archivio);
    QCOMPARE(messaggi.testi().size(), 1);
    const QString messaggio = messaggi.testi().first();
    QVERIFY2(messaggio.contains(motivo), qPrintable(messaggio));
    QVERIFY2(messaggio.contains(QLatin1String("rimasto com'era")) || !QFileInfo::exists(percorso),
             qPrintable(messaggio));
    // No raw SQLite text reaches the user.
    for (const char* inglese : {"unsupported", "malformed", "constraint", "mismatch", "database disk"})
        QVERIFY2(!messaggio.contains(QLatin1String(inglese), Qt::CaseInsensitive), qPrintable(messaggio));
    QCOMPARE(Verifiche::fotografia(cartella), prima);
}

// A hot journal that belongs to the file is SQLite's to roll back; when the file is refused
// afterwards, the message says that it was, not that the file stayed as it was.
void TestFileDanneggiati::giornaleProprioAnnullato() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QString::fromLatin1(Avvio::NomeFile));
    registroBuono(percorso);
    sql(percorso,
        {QStringLiteral("DROP TABLE Costi"),
         QStringLiteral("CREATE VIEW Costi AS SELECT codice, v1, v2, v3, v4, v5 FROM Lavorazioni")});
    const QString giornale = cartella.filePath(QStringLiteral("giornale"));
    sql(percorso, interrotta(), giornale);
    QVERIFY(QFile::rename(giornale, percorso + QStringLiteral("-journal")));

    FintiMessaggi messaggi;
    QVERIFY(!Avvio::apriArchivio(cartella.path(), messaggi, importatore()));
    QCOMPARE(messaggi.testi().size(), 1);
    const QString messaggio = messaggi.testi().first();
    QVERIFY2(messaggio.contains(QLatin1String("vista")), qPrintable(messaggio));
    QVERIFY2(!messaggio.contains(QLatin1String("rimasto com'era")), qPrintable(messaggio));
    QVERIFY2(messaggio.contains(QStringLiteral("annullato una scrittura rimasta a metà")),
             qPrintable(messaggio));
    QVERIFY(!QFileInfo::exists(percorso + QStringLiteral("-journal")));
}

// The file is damaged under the running program (a disk fault, another program): the first
// operation that meets it fails with its message, every later write is refused, the program
// says so once and ends, and the file is as the damage left it.
void TestFileDanneggiati::dannoDuranteLaSessione() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QString::fromLatin1(Avvio::NomeFile));
    registroBuono(percorso);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    auto archivio = Avvio::apriArchivio(cartella.path(), messaggi, importatore());
    QVERIFY(archivio);
    bool chiuso = false;
    Avvio::sorveglia(*archivio, messaggi, [&] { chiuso = true; });
    guastaPagina(percorso, paginaRadice(percorso, QStringLiteral("Modello")), true);
    const QByteArray guasto = Verifiche::impronta(percorso);

    const auto elenco = archivio->modelli();
    QVERIFY(!elenco.ok());
    QVERIFY2(elenco.errore().contains(QLatin1String("danneggiato")), qPrintable(elenco.errore()));
    QVERIFY(archivio->danneggiato());
    for (const auto& scrittura : std::initializer_list<std::function<QString()>>{
             [&] {
                 const auto e = archivio->salvaModello({401, QStringLiteral("nuovo")});
                 return e.errore();
             },
             [&] {
                 const auto e = archivio->salvaRiga(Foglio::Costi, 1, {});
                 return e.errore();
             },
             [&] {
                 const auto e = archivio->eliminaModello(1);
                 return e.errore();
             },
             [&] {
                 const auto e = archivio->salvaParametri({});
                 return e.errore();
             }})
        QVERIFY2(scrittura().contains(QStringLiteral("non vi scrive più")), qPrintable(scrittura()));
    QVERIFY(!chiuso);
    messaggi.permettiAvvisi(true);
    QCoreApplication::processEvents();
    QVERIFY(chiuso);
    QCOMPARE(messaggi.testi().size(), 1);
    QVERIFY2(messaggi.testi().first().contains(QLatin1String("danneggiato")),
             qPrintable(messaggi.testi().first()));
    archivio.reset();
    QCOMPARE(Verifiche::impronta(percorso), guasto);
}

// A file whose damage lies past what the main window reads, opened with the check aside: the
// register reads, and the damage is met before anything is written. Without a write the
// event loop brings the one message and the end; with one, the write is refused. Either way
// the file stays byte for byte as the damage left it.
void TestFileDanneggiati::dannoTrovatoInDisparte_data() {
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<int>("oltre"); // pages past the table's root
    QTest::addColumn<bool>("scrive");
    QTest::newRow("una pagina di Lavorazioni, senza scrivere") << "Lavorazioni" << 1 << false;
    QTest::newRow("una pagina di Lavorazioni, poi una scrittura") << "Lavorazioni" << 1 << true;
    QTest::newRow("la radice di Costi, senza scrivere") << "Costi" << 0 << false;
    QTest::newRow("la radice di Costi, poi una scrittura") << "Costi" << 0 << true;
}

void TestFileDanneggiati::dannoTrovatoInDisparte() {
    if (!MotoreFile::letturaDiretta())
        QSKIP("questa build legge SQLite solo attraverso Qt SQL: niente controllo né lettura in disparte "
              "(OFFERTIX_SQLITE_DIRETTO spento)");
    QFETCH(QString, tabella);
    QFETCH(int, oltre);
    QFETCH(bool, scrive);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QString::fromLatin1(Avvio::NomeFile));
    registroBuono(percorso);
    guastaPagina(percorso, paginaRadice(percorso, tabella) + oltre, false);
    const auto guasto = Verifiche::fotografia(cartella.path());

    FintiMessaggi messaggi;
    auto apertura = Avvio::apri(cartella.path(), messaggi, importatore(), QString::fromLatin1(Avvio::NomeFile),
                                Archivio::Verifica::InDisparte);
    QVERIFY(apertura);
    Archivio* const archivio = &apertura->archivio();
    QVERIFY(messaggi.testi().isEmpty());
    bool chiuso = false;
    Avvio::sorveglia(*archivio, messaggi, [&] { chiuso = true; });
    // What the main window reads is whole.
    const auto modelli = archivio->modelli();
    QVERIFY2(modelli.ok(), qPrintable(modelli.errore()));
    QCOMPARE(modelli->size(), 400);
    if (scrive) {
        const auto e = archivio->salvaModello({401, QStringLiteral("nuovo")});
        QVERIFY(!e.ok());
        QVERIFY2(e.errore().contains(QStringLiteral("non vi scrive più")), qPrintable(e.errore()));
        QVERIFY(archivio->danneggiato());
        QVERIFY(!apertura->verificaInCorso());
    }
    QTRY_VERIFY_WITH_TIMEOUT(chiuso, 20000);
    QVERIFY(archivio->danneggiato());
    QCOMPARE(messaggi.testi().size(), 1);
    QVERIFY2(messaggi.testi().first().contains(QLatin1String("danneggiato")),
             qPrintable(messaggi.testi().first()));
    // Later writes are refused as well, and the message is not said again.
    QVERIFY(!archivio->salvaRiga(Foglio::Costi, 1, {}).ok());
    QCoreApplication::processEvents();
    QCOMPARE(messaggi.testi().size(), 1);
    apertura.reset();
    QCOMPARE(Verifiche::fotografia(cartella.path()), guasto);
}

// A sound file opened with the check aside: writes go through once it has spoken, and a summary
// stored without its first revision (by an older program) gets it before revisions are read.
void TestFileDanneggiati::verificaInDisparteFileSano() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QString::fromLatin1(Avvio::NomeFile));
    registroBuono(percorso);
    QStringList totali{QStringLiteral("INSERT INTO Totali (codice, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, "
                                      "v11) VALUES (7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1234.5)")};
    sql(percorso, totali);

    int avvisi = 0;
    auto a = Apertura::apri(percorso, 10000, nullptr, Archivio::Verifica::InDisparte);
    QVERIFY2(a.ok(), qPrintable(a.errore()));
    Archivio& archivio = a.valore()->archivio();
    archivio.quandoDanneggiato([&] { ++avvisi; });
    const auto revisioni = archivio.revisioni(7);
    QVERIFY2(revisioni.ok(), qPrintable(revisioni.errore()));
    QCOMPARE(revisioni->size(), 1);
    QVERIFY(revisioni->first().migrazione);
    QCOMPARE(revisioni->first().importi.value(QStringLiteral("v11")), std::optional<double>(1234.5));
    QVERIFY(!a.valore()->verificaInCorso());
    QVERIFY(archivio.salvaModello({401, QStringLiteral("nuovo")}).ok());
    QCoreApplication::processEvents();
    QCOMPARE(avvisi, 0);
    QVERIFY(!archivio.danneggiato());
    const auto trovato = archivio.trovaPerCodice(401);
    QVERIFY(trovato.ok() && trovato->has_value());
}

// A file that needs a table made is checked before the opening ends, check aside or not: the
// damaged one is refused and nothing is made in it.
void TestFileDanneggiati::verificaSubitoSeMancaQualcosa() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QString::fromLatin1(Avvio::NomeFile));
    registroBuono(percorso);
    sql(percorso, {QStringLiteral("DROP TABLE Conferme")});
    guastaPagina(percorso, paginaRadice(percorso, QStringLiteral("Lavorazioni")) + 1, false);
    const auto guasto = Verifiche::fotografia(cartella.path());
    const auto a = Apertura::apri(percorso, 10000, nullptr, Archivio::Verifica::InDisparte);
    QVERIFY(!a.ok());
    QVERIFY2(a.errore().contains(QLatin1String("danneggiato")), qPrintable(a.errore()));
    QCOMPARE(Verifiche::fotografia(cartella.path()), guasto);
}

QTEST_MAIN(TestFileDanneggiati)
#include "test_filedanneggiati.moc"
