// The database file: created when missing, refused untouched when unusable, and every typed
// operation on it (register, sheet rows, parameter row) with one row per code.

#include "store/archivio.h"
#include "tests/support/archiviotemporaneo.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace offertix;

namespace {

// Hashes the whole content with SHA-256, so two equal results mean the same bytes. A file that
// can't be opened gives an empty array, which can't equal the 32-byte digest of a readable one.
QByteArray impronta(const QString& percorso) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Returns void because QVERIFY leaves the enclosing function with a plain return on failure. An
// empty contenuto still creates the file, with length zero. The QFile destructor flushes and
// closes it, so the bytes are on disk when the caller goes on.
void scriviFile(const QString& percorso, const QByteArray& contenuto) {
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenuto);
}

// A SQLite file made by hand, outside the program.
void creaSqlite(const QString& percorso, const QStringList& istruzioni) {
    {
        // A connection of its own, by name, keeps this apart from the default connection. The
        // inner block matters: db and q must be destroyed before removeDatabase, or Qt warns that
        // the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mano"));
        db.setDatabaseName(percorso);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The statements run one by one and in list order, since the SQLite driver takes a single
        // statement per exec. A CREATE TABLE must therefore stand before the INSERTs into it.
        for (const QString& i : istruzioni)
            QVERIFY2(q.exec(i), qPrintable(i));
        db.close();
    }
    // Frees the name, so that a later call can register it again.
    QSqlDatabase::removeDatabase(QStringLiteral("mano"));
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and a slot whose name ends in
// _data fills the table of rows for the test of the same name. The class has no fields: each test
// builds its own archive or temporary folder and hands nothing on to the next.
class TestArchivio : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the first test. If it fails, the tests after it are not
    // run.
    void initTestCase() { OFFERTIX_RICHIEDI_SERVER(); }
    void fileNuovoHaLeSeiTabelle();
    void tabellaMancanteVieneCreata();
    void testiInOgniCodifica_data();
    void testiInOgniCodifica();
    void indiceDelleDescrizioni_data();
    void indiceDelleDescrizioni();
    void fileInutilizzabile_data();
    void fileInutilizzabile();
    void registroInOrdineDiTabella();
    void ricercaPerDescrizione_data();
    void ricercaPerDescrizione();
    void salvaAggiungeORinomina();
    void prossimoCodice();
    void eliminaConLeRigheDeiFogli();
    void rigaDelFoglioUnaPerCodice();
    void rigaVuotaTornaVuota();
    void parametriPrimaRiga();
    void valoriComeLiLeggeQtSql_data();
    void valoriComeLiLeggeQtSql();
    void letturaNonTieneIlFile();
    void scritturaBloccataDaAltroProgramma();
    void parametriAggiunti();
    void transazioneUnica_data();
    void transazioneUnica();
    void offertaPerModello();
    void aziendaUnaRiga();
    void tabelleDellOffertaInUnFileVecchio();
};

void TestArchivio::fileNuovoHaLeSeiTabelle() {
    ArchivioTemporaneo t;
    for (const char* tabella : {"Modello", "Parametri", "Costi", "Lavorazioni", "Materiali", "Totali"})
        QCOMPARE(t.righe(QLatin1String(tabella)), 0);
    // The row is read back only after riapri, so the check covers what was stored and not just
    // what the first connection still remembers.
    QVERIFY(t.archivio().salvaModello({4, QStringLiteral("Coperchio")}).ok());
    t.riapri();
    const auto modelli = t.archivio().modelli();
    QVERIFY(modelli.ok());
    QCOMPARE(modelli->size(), 1);
    QCOMPARE(modelli->first().descr, QStringLiteral("Coperchio"));
}

// Starts from a file that holds Modello alone. Opening it must keep row 9 and leave the archive
// able to use a table the file did not have.
void TestArchivio::tabellaMancanteVieneCreata() {
    OFFERTIX_SOLO_FILE();
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    creaSqlite(percorso, {QStringLiteral("CREATE TABLE Modello (codice INTEGER NOT NULL UNIQUE, descr TEXT)"),
                          QStringLiteral("INSERT INTO Modello VALUES (9, 'Vaschetta')")});
    auto archivio = Archivio::apri(percorso);
    QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
    const auto trovato = archivio->get()->trovaPerCodice(9);
    QVERIFY(trovato.ok() && trovato->has_value());
    // Costi was not among the statements that made the file, so this save can succeed only if the
    // table has been created since.
    QVERIFY(archivio->get()->salvaRiga(Foglio::Costi, 9, {{QStringLiteral("v1"), 2.0}}).ok());
}

void TestArchivio::testiInOgniCodifica_data() {
    QTest::addColumn<QStringList>("sql"); // a file made by hand first, when not empty
    QTest::addColumn<QString>("codifica");

    // SQLite reports UTF-16 together with its byte order, so the expected name for a new file
    // depends on the machine: UTF-16le on a little-endian one, UTF-16be otherwise.
    const QString nativa = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QStringLiteral("UTF-16le")
                                                                         : QStringLiteral("UTF-16be");
    QTest::newRow("file nuovo") << QStringList() << nativa;
    // SQLite fixes a database's encoding when it is created. A file that began as UTF-8 must stay
    // so after the archive has written to it, and its old text must remain readable.
    QTest::newRow("file UTF-8 esistente")
        << QStringList{QStringLiteral("CREATE TABLE Modello (codice INTEGER NOT NULL UNIQUE, descr TEXT)"),
                       QStringLiteral("INSERT INTO Modello VALUES (1, 'Ghiera Ø 40 – però')")}
        << QStringLiteral("UTF-8");
}

void TestArchivio::testiInOgniCodifica() {
    OFFERTIX_SOLO_FILE();
    QFETCH(QStringList, sql);
    QFETCH(QString, codifica);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    if (!sql.isEmpty())
        creaSqlite(percorso, sql);
    // The apostrophe would end a quoted SQL literal early, and the Japanese characters don't fit
    // in Latin-1, so both quoting and encoding are put to the test by one text.
    const QString descr = QStringLiteral("L'anello «è» Ø 12 – 日本");
    {
        // The block ends the life of the first archive before the next one opens the same path.
        auto archivio = Archivio::apri(percorso);
        QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
        QVERIFY(archivio->get()->salvaModello({2, descr}).ok());
    }
    {
        // Reopened: what a restart reads back.
        auto archivio = Archivio::apri(percorso);
        QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
        const auto modelli = archivio->get()->modelli();
        QVERIFY(modelli.ok());
        // Code 2 was saved last. In the handmade file it follows code 1; in the new file it is the
        // only model, so last() finds it in both cases.
        QCOMPARE(modelli->last().descr, descr);
        const auto trovato = archivio->get()->trovaPerDescrizione(descr);
        QVERIFY(trovato.ok() && trovato->has_value());
        QCOMPARE((*trovato)->codice, 2);
        // Only the handmade file has an older row, written as UTF-8. It must come back intact and
        // also be found by a search on its text.
        if (!sql.isEmpty()) {
            QCOMPARE(modelli->first().descr, QStringLiteral("Ghiera Ø 40 – però"));
            const auto vecchio = archivio->get()->trovaPerDescrizione(QStringLiteral("Ghiera Ø 40 – però"));
            QVERIFY(vecchio.ok() && vecchio->has_value());
            QCOMPARE((*vecchio)->codice, 1);
        }
    }
    QString letta;
    {
        // The encoding is read through a plain Qt connection, independently of Archivio, once the
        // archive above has gone out of scope.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("codifica"));
        db.setDatabaseName(percorso);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA encoding")) && q.next());
        letta = q.value(0).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("codifica"));
    // Compared only after the connection is removed: QCOMPARE returns from the test on failure and
    // would otherwise skip that cleanup.
    QCOMPARE(letta, codifica);
}

void TestArchivio::indiceDelleDescrizioni_data() {
    QTest::addColumn<QStringList>("sql"); // a file made by hand first, when not empty

    QTest::newRow("file nuovo") << QStringList();
    // A table without an index and with a repeated description: "Tappo" has codes 1 and 3, so the
    // search has two candidates to choose from.
    QTest::newRow("file senza indice")
        << QStringList{QStringLiteral("CREATE TABLE Modello (codice INTEGER NOT NULL UNIQUE, descr TEXT)"),
                       QStringLiteral("INSERT INTO Modello VALUES (1, 'Tappo')"),
                       QStringLiteral("INSERT INTO Modello VALUES (2, 'Ghiera')"),
                       QStringLiteral("INSERT INTO Modello VALUES (3, 'Tappo')")};
}

void TestArchivio::indiceDelleDescrizioni() {
    OFFERTIX_SOLO_FILE();
    QFETCH(QStringList, sql);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    if (!sql.isEmpty())
        creaSqlite(percorso, sql);
    {
        auto archivio = Archivio::apri(percorso);
        QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
        // The new file gets the same three models through the archive, so the checks below hold
        // for both rows of data.
        if (sql.isEmpty()) {
            QVERIFY(archivio->get()->salvaModello({1, QStringLiteral("Tappo")}).ok());
            QVERIFY(archivio->get()->salvaModello({2, QStringLiteral("Ghiera")}).ok());
            QVERIFY(archivio->get()->salvaModello({3, QStringLiteral("Tappo")}).ok());
        }
        // Equal descriptions: still the first in table order.
        const auto trovato = archivio->get()->trovaPerDescrizione(QStringLiteral("Tappo"));
        QVERIFY(trovato.ok() && trovato->has_value());
        QCOMPARE((*trovato)->codice, 1);
    }
    // The search by description goes through the index instead of reading the whole table.
    QString piano;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("piano"));
        db.setDatabaseName(percorso);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The plan belongs to the statement written here, not to a call on the archive, so its
        // text has to be kept in step with the search it stands for. Within an index, SQLite keeps
        // equal keys in rowid order, which lets ORDER BY rowid be met without a separate sort.
        QVERIFY(q.exec(
            QStringLiteral("EXPLAIN QUERY PLAN SELECT codice, descr FROM Modello WHERE descr = 'Tappo' "
                           "ORDER BY rowid LIMIT 1")));
        // Each row of EXPLAIN QUERY PLAN describes one step, and its fourth column, index 3, holds
        // the readable text. The steps are joined so that the check can look for the index in any
        // of them and print the whole plan on failure.
        while (q.next())
            piano += q.value(3).toString() + QLatin1Char('\n');
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("piano"));
    // The match is on SQLite's own wording. An index that also held codice would be reported as
    // "USING COVERING INDEX", and this text would no longer be found.
    QVERIFY2(piano.contains(QLatin1String("USING INDEX Modello_descr")), qPrintable(piano));
}

// Each row gives either raw bytes or SQL statements to build the file from, plus a fragment that
// the refusal message must contain.
void TestArchivio::fileInutilizzabile_data() {
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<QStringList>("sql"); // a SQLite file made by hand when not empty
    QTest::addColumn<QString>("motivo");

    QByteArray casuale(4096, '\0');
    // A linear congruential generator with a fixed seed, so the noise is the same on each run. The
    // product wraps modulo 2^32 and the cast keeps bits 16 to 23: the first step gives 3554416254,
    // which shifted right by 16 is 54236, and its low byte is 0xDC.
    quint32 seme = 12345;
    for (char& c : casuale) {
        seme = seme * 1103515245u + 12345u;
        c = char(seme >> 16);
    }
    QByteArray access(4096, '\0');
    // The text is 15 characters long and replaces 15 bytes, so the array stays at 4096. Offset 4
    // is where a Jet database carries this signature.
    access.replace(4, 15, "Standard Jet DB");
    QTest::newRow("byte a caso") << casuale << QStringList() << "non è un database";
    // With no bytes and no statements the test writes a file of length zero, which must be refused
    // even though SQLite itself would accept it as a new database.
    QTest::newRow("vuoto") << QByteArray() << QStringList() << "vuoto";
    QTest::newRow("access") << access << QStringList() << "Access";
    // The table exists but stops at v1. The message has to name both the table and the first
    // absent column.
    QTest::newRow("colonna mancante")
        << QByteArray() << QStringList{QStringLiteral("CREATE TABLE Costi (codice INTEGER, v1 REAL)")}
        << "nella tabella Costi manca la colonna v2";
}

// A refused file must keep its exact bytes. The hash is taken after the file is made and before
// the archive sees it, then compared once apri has failed.
void TestArchivio::fileInutilizzabile() {
    OFFERTIX_SOLO_FILE();
    QFETCH(QByteArray, contenuto);
    QFETCH(QStringList, sql);
    QFETCH(QString, motivo);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    // The statements decide how the file is made; contenuto is used only when there are none, even
    // if it is empty too.
    if (sql.isEmpty())
        scriviFile(percorso, contenuto);
    else
        creaSqlite(percorso, sql);
    const QByteArray prima = impronta(percorso);

    const auto archivio = Archivio::apri(percorso);
    QVERIFY(!archivio.ok());
    QVERIFY2(archivio.errore().contains(motivo), qPrintable(archivio.errore()));
    QCOMPARE(impronta(percorso), prima);
}

// Codes 7, 3 and 12 are in neither ascending nor descending order, so only the order of insertion
// gives the expected list. Saving 7 again must change its text without moving it to the end.
void TestArchivio::registroInOrdineDiTabella() {
    ArchivioTemporaneo t;
    for (int codice : {7, 3, 12})
        QVERIFY(t.archivio().salvaModello({codice, QStringLiteral("m%1").arg(codice)}).ok());
    QVERIFY(t.archivio().salvaModello({7, QStringLiteral("rinominato")}).ok()); // keeps its place
    const auto modelli = t.archivio().modelli();
    QVERIFY(modelli.ok());
    QList<int> codici;
    for (const Modello& m : *modelli)
        codici << m.codice;
    // The parentheses keep the commas inside the braces from being taken as separators between the
    // macro's arguments.
    QCOMPARE(codici, (QList<int>{7, 3, 12}));
    QCOMPARE(modelli->first().descr, QStringLiteral("rinominato"));
}

void TestArchivio::ricercaPerDescrizione_data() {
    QTest::addColumn<QString>("descr");
    QTest::newRow("apostrofo") << "L'arco";
    // Pasted into a quoted condition, this text would make it true for every row, and the search
    // would return model 1 instead of model 2.
    QTest::newRow("sql") << "x' OR '1'='1";
    QTest::newRow("virgolette") << "stampo \"doppio\"; DROP TABLE Modello; --";
    // Four UTF-8 bytes for one character outside the basic plane, which a QString holds as two
    // UTF-16 units.
    QTest::newRow("emoji") << QString::fromUtf8("vaso \xF0\x9F\x8C\xB8");
    // A lone space is a description like the others: trimmed on saving or searching, it would no
    // longer match.
    QTest::newRow("blank") << " ";
}

// Model 1 has a different text and models 2 and 3 share the one searched for, so the answer 2
// shows both that the filter works and that the earlier duplicate wins.
void TestArchivio::ricercaPerDescrizione() {
    QFETCH(QString, descr);
    ArchivioTemporaneo t;
    QVERIFY(t.archivio().salvaModello({1, QStringLiteral("altro")}).ok());
    QVERIFY(t.archivio().salvaModello({2, descr}).ok());
    QVERIFY(t.archivio().salvaModello({3, descr}).ok());
    const auto trovato = t.archivio().trovaPerDescrizione(descr);
    QVERIFY(trovato.ok() && trovato->has_value());
    QCOMPARE(trovato->value().codice, 2); // the first in table order
    QCOMPARE(trovato->value().descr, descr);
    // Still three rows: the text holding DROP TABLE was treated as data.
    QCOMPARE(t.righe(QStringLiteral("Modello")), 3);
    // A null description is not an error: the result is ok and holds no model.
    const auto vuoto = t.archivio().trovaPerDescrizione(QString());
    QVERIFY(vuoto.ok() && !vuoto->has_value());
}

void TestArchivio::salvaAggiungeORinomina() {
    ArchivioTemporaneo t;
    const auto primo = t.archivio().salvaModello({5, QStringLiteral("Tappo")});
    // The value inside the result tells the two outcomes apart: true when a row was added, false,
    // as in the second save, when an existing code was renamed.
    QVERIFY(primo.ok() && *primo);
    const auto secondo = t.archivio().salvaModello({5, QStringLiteral("Tappo grande")});
    QVERIFY(secondo.ok() && !*secondo);
    QCOMPARE(t.righe(QStringLiteral("Modello")), 1);
    QCOMPARE(t.archivio().trovaPerCodice(5)->value().descr, QStringLiteral("Tappo grande"));
}

// The next code is the highest one plus one, not the first gap: nothing stored gives 1, and codes
// 3 and 7 give 8 although 4 is free.
void TestArchivio::prossimoCodice() {
    ArchivioTemporaneo t;
    QCOMPARE(*t.archivio().prossimoCodice(), qint64(1));
    QVERIFY(t.archivio().salvaModello({3, QStringLiteral("a")}).ok());
    QVERIFY(t.archivio().salvaModello({7, QStringLiteral("b")}).ok());
    QCOMPARE(*t.archivio().prossimoCodice(), qint64(8));
    // The largest 32-bit code. The next one, 2147483648, no longer fits an int, which is why the
    // result is a qint64 and the expected values are written as such.
    QVERIFY(t.archivio().salvaModello({2147483647, QStringLiteral("c")}).ok());
    QCOMPARE(*t.archivio().prossimoCodice(), qint64(2147483648LL));
}

void TestArchivio::eliminaConLeRigheDeiFogli() {
    ArchivioTemporaneo t;
    Archivio& a = t.archivio();
    // Two models with a row in each sheet: 12 is to be deleted, 13 is there to show that the
    // deletion goes no further.
    for (int codice : {12, 13}) {
        QVERIFY(a.salvaModello({codice, QStringLiteral("m")}).ok());
        for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali})
            QVERIFY(a.salvaRiga(f, codice, {{QStringLiteral("v1"), double(codice)}}).ok());
    }
    // The parameter row carries the code of the model about to be deleted, yet it must survive the
    // deletion, as the last check confirms.
    QVERIFY(a.salvaParametri(RigaParametri{12, {}}).ok());

    // Deleting an unknown code succeeds with the value false, which is distinct from a failure.
    const auto nessuno = a.eliminaModello(99);
    QVERIFY(nessuno.ok() && !*nessuno);
    const auto eliminato = a.eliminaModello(12);
    QVERIFY(eliminato.ok() && *eliminato);

    for (const char* tabella : {"Modello", "Costi", "Lavorazioni", "Materiali", "Totali"}) {
        QCOMPARE(t.sql(QStringLiteral("SELECT codice FROM %1").arg(QLatin1String(tabella))),
                 QVariantList{13});
    }
    QCOMPARE(t.righe(QStringLiteral("Parametri")), 1);
}

// Two saves under the same code must leave one row holding the second set of values.
void TestArchivio::rigaDelFoglioUnaPerCodice() {
    ArchivioTemporaneo t;
    Archivio& a = t.archivio();
    // A code without a row gives an empty optional.
    QVERIFY(!a.caricaRiga(Foglio::Lavorazioni, 4)->has_value());
    Riga riga;
    for (const QString& c : Archivio::colonne(Foglio::Lavorazioni))
        riga.insert(c, 1.5);
    QVERIFY(a.salvaRiga(Foglio::Lavorazioni, 4, riga).ok());
    // In binary this sum is 0.30000000000000004, not 0.3, so a value passed through text with too
    // few digits would come back different.
    riga[QStringLiteral("v35")] = 0.1 + 0.2;
    QVERIFY(a.salvaRiga(Foglio::Lavorazioni, 4, riga).ok());
    QCOMPARE(t.righe(QStringLiteral("Lavorazioni")), 1);
    const auto letta = a.caricaRiga(Foglio::Lavorazioni, 4);
    QVERIFY(letta.ok() && letta->has_value());
    QCOMPARE(letta->value(), riga); // exact doubles back
    QCOMPARE(Archivio::colonne(Foglio::Materiali).size(), 26);
}

// An empty cell and a zero are different values and must stay so through a save and a load. Code 0
// is used as a valid key.
void TestArchivio::rigaVuotaTornaVuota() {
    ArchivioTemporaneo t;
    Riga riga{
        {QStringLiteral("v1"), std::nullopt}, {QStringLiteral("v2"), 0.0}, {QStringLiteral("v3"), -2.5}};
    QVERIFY(t.archivio().salvaRiga(Foglio::Costi, 0, riga).ok());
    const auto letta = t.archivio().caricaRiga(Foglio::Costi, 0);
    QVERIFY(letta->has_value());
    QCOMPARE(letta->value().value(QStringLiteral("v1")), std::optional<double>());
    QCOMPARE(letta->value().value(QStringLiteral("v2")), std::optional<double>(0.0));
    QCOMPARE(letta->value().value(QStringLiteral("v3")), std::optional<double>(-2.5));
    QCOMPARE(letta->value().value(QStringLiteral("v5")), std::optional<double>()); // not given: empty
}

// Saving replaces the first row whatever its code: the row goes from code 0 to code 5 and the
// table still counts one.
void TestArchivio::parametriPrimaRiga() {
    ArchivioTemporaneo t;
    QVERIFY(t.archivio().leggiParametri().ok());
    QVERIFY(!t.archivio().leggiParametri()->has_value());
    RigaParametri riga{0, {}};
    // The array counts from zero and the columns from one, so p[0] is column p1.
    riga.p[0] = 50;
    QVERIFY(t.archivio().salvaParametri(riga).ok());
    riga.codice = 5;
    riga.p[0] = 60;
    QVERIFY(t.archivio().salvaParametri(riga).ok());
    QCOMPARE(t.righe(QStringLiteral("Parametri")), 1);
    // A second row added outside the program is never read nor written.
    t.sql(QStringLiteral("INSERT INTO Parametri (codice, p1) VALUES (9, 999)"));
    // With a second row present, the save must change 60 to 70 in the first and leave the 999 of
    // the other alone.
    riga.p[0] = 70;
    QVERIFY(t.archivio().salvaParametri(riga).ok());
    const auto letta = t.archivio().leggiParametri();
    QCOMPARE(letta->value().codice, 5);
    QCOMPARE(letta->value().p[0], std::optional<double>(70));
    QCOMPARE(letta->value().p[1], std::optional<double>());
    QCOMPARE(t.sql(QStringLiteral("SELECT p1 FROM Parametri ORDER BY rowid")), (QVariantList{70.0, 999.0}));
}

void TestArchivio::valoriComeLiLeggeQtSql_data() {
    QTest::addColumn<QString>("valore"); // an SQL literal, stored as another program might

    QTest::newRow("vuoto") << QStringLiteral("NULL");
    QTest::newRow("intero") << QStringLiteral("7");
    // This is 2^53 + 1, the first whole number a double can't hold. It rounds to 9007199254740992,
    // and the archive must arrive at the same double as QVariant.
    QTest::newRow("intero grande") << QStringLiteral("9007199254740993");
    QTest::newRow("decimale") << QStringLiteral("-2.5");
    QTest::newRow("testo di un numero") << QStringLiteral("'3.5'");
    QTest::newRow("testo con spazi") << QStringLiteral("' 4 '");
    QTest::newRow("testo esponenziale") << QStringLiteral("'1e3'");
    QTest::newRow("testo con la virgola") << QStringLiteral("'3,5'");
    QTest::newRow("testo qualsiasi") << QStringLiteral("'abc'");
    QTest::newRow("testo vuoto") << QStringLiteral("''");
    // The bytes 0x31 and 0x32 are the characters "12", so a blob too can convert to a number.
    QTest::newRow("blob di cifre") << QStringLiteral("X'3132'");
    QTest::newRow("blob vuoto") << QStringLiteral("X''");
}

// Whatever a column holds, a row and the parameter row read back as Qt SQL reads it: NULL is
// empty, a text is a number only where QVariant converts it to one.
void TestArchivio::valoriComeLiLeggeQtSql() {
    OFFERTIX_SOLO_FILE(); // a server column holds numbers only
    QFETCH(QString, valore);
    ArchivioTemporaneo t;
    // The value is pasted in as an SQL literal rather than bound, so NULL, numbers, texts and
    // blobs reach SQLite with their own type. One arg() call fills both %1 places.
    t.sql(QStringLiteral("INSERT INTO Materiali (codice, v2, p1) VALUES (3, %1, %1)").arg(valore));
    t.sql(QStringLiteral("INSERT INTO Parametri (codice, p4) VALUES (%1, %1)").arg(valore));
    // The reference conversion. NULL is tested separately from ok, so that it can't pass for a 0,
    // and a text that doesn't convert gives an empty value as well.
    const auto comeQt = [](const QVariant& v) -> std::optional<double> {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return v.isNull() || !ok ? std::nullopt : std::optional<double>(d);
    };
    // The expected values are read back from the table instead of being derived from the literal,
    // because SQLite may convert a value to suit the column when storing it. On an empty list
    // value(0) gives an invalid QVariant rather than an assertion.
    const QVariant v2 = t.sql(QStringLiteral("SELECT v2 FROM Materiali WHERE codice = 3")).value(0);
    const QVariant p1 = t.sql(QStringLiteral("SELECT p1 FROM Materiali WHERE codice = 3")).value(0);
    const QVariant codice = t.sql(QStringLiteral("SELECT codice FROM Parametri")).value(0);
    const QVariant p4 = t.sql(QStringLiteral("SELECT p4 FROM Parametri")).value(0);
    // Twice: the first read prepares the statement, the second runs it again.
    for (int volta = 0; volta < 2; ++volta) {
        const auto riga = t.archivio().caricaRiga(Foglio::Materiali, 3);
        QVERIFY2(riga.ok(), qPrintable(riga.errore()));
        QVERIFY(riga->has_value());
        QCOMPARE((*riga)->value(QStringLiteral("v2")), comeQt(v2));
        QCOMPARE((*riga)->value(QStringLiteral("p1")), comeQt(p1));
        QCOMPARE((*riga)->value(QStringLiteral("v1")), std::optional<double>());
        // The loaded row has an entry for each column of the sheet, including the ones that hold
        // nothing.
        QCOMPARE((*riga)->size(), Archivio::colonne(Foglio::Materiali).size());
        const auto parametri = t.archivio().leggiParametri();
        QVERIFY2(parametri.ok(), qPrintable(parametri.errore()));
        QVERIFY(parametri->has_value());
        // The code is a plain int, not an optional: where toInt can't convert the stored value, as
        // with NULL or 'abc', 0 is expected.
        QCOMPARE((*parametri)->codice, codice.toInt());
        QCOMPARE((*parametri)->p[3], comeQt(p4));
        QCOMPARE((*parametri)->p[0], std::optional<double>());
    }
}

// A row read leaves the file free: another program writes at once, without waiting, and the
// next read sees what it wrote. While another program holds the file, a read says so.
void TestArchivio::letturaNonTieneIlFile() {
    OFFERTIX_SOLO_FILE();
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    auto aperto = Archivio::apri(percorso, 200);
    QVERIFY(aperto.ok());
    // Takes the archive out of the result, which must not be used after this line; from here the
    // unique_ptr owns it.
    std::unique_ptr<Archivio> a = std::move(aperto).valore();
    QVERIFY(a->salvaRiga(Foglio::Totali, 2, {{QStringLiteral("v1"), 1.0}}).ok());
    QVERIFY(a->salvaParametri(RigaParametri{2, {}}).ok());
    {
        QSqlDatabase altro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("altro"));
        altro.setDatabaseName(percorso);
        // Without this the driver would wait and try again. With zero, a lock left behind by a
        // read makes the UPDATE below fail at once instead of being hidden by a delay.
        altro.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(altro.open());
        QSqlQuery q(altro);
        // A row found, a row missing, the parameter row: after none of them is the file's read
        // lock kept, and the next read sees what the other program wrote.
        const std::function<bool()> letture[] = {
            [&] { return a->caricaRiga(Foglio::Totali, 2)->has_value(); },
            [&] { return !a->caricaRiga(Foglio::Totali, 5)->has_value(); },
            [&] { return a->leggiParametri()->has_value(); },
        };
        // Goes up by one before each write, so the three rounds write 2, 3 and 4. A value left
        // over from an earlier round can't pass for the current one, and 4 is what the last check
        // of the test expects.
        double n = 1;
        for (const auto& leggi : letture) {
            QVERIFY(leggi());
            n += 1;
            QVERIFY2(q.exec(QStringLiteral("UPDATE Totali SET v1 = %1 WHERE codice = 2").arg(n)),
                     qPrintable(q.lastError().text()));
            QVERIFY2(q.exec(QStringLiteral("UPDATE Parametri SET p1 = %1").arg(n)),
                     qPrintable(q.lastError().text()));
            // Read again through the archive, which must return the new number and not one kept
            // from an earlier read.
            QCOMPARE(a->caricaRiga(Foglio::Totali, 2)->value().value(QStringLiteral("v1")),
                     std::optional<double>(n));
            QCOMPARE(a->leggiParametri()->value().p[0], std::optional<double>(n));
        }
        // An exclusive transaction keeps other connections from reading too. Both reads must then
        // report an error: an empty optional would wrongly say that there is no row.
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const auto riga = a->caricaRiga(Foglio::Totali, 2);
        QVERIFY(!riga.ok());
        QVERIFY2(riga.errore().contains(QStringLiteral("in uso")), qPrintable(riga.errore()));
        const auto parametri = a->leggiParametri();
        QVERIFY(!parametri.ok());
        QVERIFY2(parametri.errore().contains(QStringLiteral("in uso")), qPrintable(parametri.errore()));
        // The lock has to go before the archive is used again. Nothing was written in this
        // transaction, so the rollback leaves the values as they were.
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        altro.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("altro"));
    // The same archive object reads again after the failures, without being reopened.
    QCOMPARE(a->caricaRiga(Foglio::Totali, 2)->value().value(QStringLiteral("v1")),
             std::optional<double>(4.0));
}

// A save made while another connection holds the file must fail with a message, leave the old
// description in place, and work when repeated after the release.
void TestArchivio::scritturaBloccataDaAltroProgramma() {
    OFFERTIX_SOLO_FILE();
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    auto aperto = Archivio::apri(percorso, 200);
    QVERIFY(aperto.ok());
    std::unique_ptr<Archivio> a = std::move(aperto).valore();
    QVERIFY(a->salvaModello({1, QStringLiteral("prima")}).ok());
    {
        QSqlDatabase altro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("altro"));
        altro.setDatabaseName(percorso);
        QVERIFY(altro.open());
        QSqlQuery q(altro);
        // The lock is taken before the archive tries to write, and held until the ROLLBACK below.
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const auto salvato = a->salvaModello({1, QStringLiteral("dopo")});
        QVERIFY(!salvato.ok());
        QVERIFY2(salvato.errore().contains(QStringLiteral("in uso")), qPrintable(salvato.errore()));
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        altro.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("altro"));
    // The refused rename left no trace: the description is the one saved before the lock.
    QCOMPARE(a->trovaPerCodice(1)->value().descr, QStringLiteral("prima"));
    QVERIFY(a->salvaModello({1, QStringLiteral("dopo")}).ok()); // usable again once released
}

// Unlike salvaParametri, aggiungiParametri adds a row at each call. The two rows must keep the
// order in which they were added, because leggiParametri reads the first.
void TestArchivio::parametriAggiunti() {
    ArchivioTemporaneo t;
    RigaParametri prima{3, {}};
    prima.p[0] = 50;
    RigaParametri seconda{0, {}};
    // Index 20 is column p21. It is set only in the second row, so the first must hold NULL there.
    seconda.p[20] = 35;
    QVERIFY(t.archivio().aggiungiParametri(prima).ok());
    QVERIFY(t.archivio().aggiungiParametri(seconda).ok());
    QCOMPARE(t.sql(QStringLiteral("SELECT codice FROM Parametri ORDER BY rowid")), (QVariantList{3, 0}));
    const QVariantList p21 = t.sql(QStringLiteral("SELECT p21 FROM Parametri ORDER BY rowid"));
    QCOMPARE(p21.size(), 2);
    QVERIFY(p21[0].isNull());
    QCOMPARE(p21[1].toDouble(), 35.0);
    // The SQLite function quote() shows how a value is stored: 35.0 means a real number and not
    // the integer 35, and NULL means that no empty text took its place.
    if (!ArchivioTemporaneo::suServer())
        QCOMPARE(t.sql(QStringLiteral("SELECT quote(p21) FROM Parametri ORDER BY rowid")),
                 (QVariantList{QStringLiteral("NULL"), QStringLiteral("35.0")}));
    // The program goes on with the first row.
    QCOMPARE(t.archivio().leggiParametri()->value().codice, 3);
}

void TestArchivio::transazioneUnica_data() {
    QTest::addColumn<bool>("fallisce");
    QTest::newRow("tutto scritto") << false;
    QTest::newRow("niente scritto") << true;
}

// The same three writes run in both rows of data. When the function passed in returns an error,
// they must all be undone, although each had succeeded by itself.
void TestArchivio::transazioneUnica() {
    QFETCH(bool, fallisce);
    ArchivioTemporaneo t;
    const auto esito = t.archivio().inUnaTransazione([&]() -> Esito<void> {
        // This save carries a value in its result, so the error is wrapped again to fit
        // Esito<void>. The two calls after it can return their result as it is.
        if (auto e = t.archivio().salvaModello({1, QStringLiteral("uno")}); !e)
            return Errore{e.errore()};
        if (auto e = t.archivio().salvaRiga(Foglio::Costi, 1, {{QStringLiteral("v1"), 2.5}}); !e)
            return e;
        if (auto e = t.archivio().aggiungiParametri(RigaParametri{1, {}}); !e)
            return e;
        // The error comes after the last write, when there is the most to undo.
        if (fallisce)
            return Errore{QStringLiteral("interrotto")};
        return {};
    });
    QCOMPARE(esito.ok(), !fallisce);
    const int attese = fallisce ? 0 : 1;
    QCOMPARE(t.righe(QStringLiteral("Modello")), attese);
    QCOMPARE(t.righe(QStringLiteral("Costi")), attese);
    QCOMPARE(t.righe(QStringLiteral("Parametri")), attese);
    // Afterwards every operation commits on its own again.
    QVERIFY(t.archivio().salvaModello({2, QStringLiteral("due")}).ok());
    // Reopening shows that the second save was really committed and was not left inside a
    // transaction still open.
    t.riapri();
    QVERIFY(t.archivio().trovaPerCodice(2)->has_value());
}

void TestArchivio::offertaPerModello() {
    ArchivioTemporaneo t;
    Archivio& a = t.archivio();
    QVERIFY(a.salvaModello({12, QStringLiteral("Coperchio")}).ok());
    QVERIFY(a.salvaModello({13, QStringLiteral("Vaschetta")}).ok());
    // A model can exist without a quote; that is a successful read with no value.
    const auto nessuna = a.caricaOfferta(12);
    QVERIFY(nessuna.ok() && !nessuna->has_value());

    // The fields are given by position: code, customer, reference, date, validity, notes, detailed
    // flag. The customer spans two lines, so the line break has to survive storage.
    RigaOfferta r{12,
                  QStringLiteral("Plastiche Rossi S.r.l.\nVia Roma 1"),
                  QStringLiteral("RdO 7/26"),
                  QDate(2026, 3, 9),
                  45,
                  QStringLiteral("Consegna in 8 settimane"),
                  false};
    QVERIFY(a.salvaOfferta(r).ok());
    // A quote for another model, with no date, reference or notes. It must be accepted and must
    // outlive the deletion of model 12.
    QVERIFY(a.salvaOfferta(RigaOfferta{13, QStringLiteral("Altro"), {}, {}, 30, {}, true}).ok());
    // The raw columns are checked as well: the date is stored as year-month-day text and the flag
    // as 0, a form that other programs can read.
    QCOMPARE(t.sql(QStringLiteral("SELECT data FROM Offerta WHERE codice = 12")), QVariantList{"2026-03-09"});
    QCOMPARE(t.sql(QStringLiteral("SELECT dettagliato FROM Offerta WHERE codice = 12")), QVariantList{0});
    r.note = QStringLiteral("Seconda stesura");
    r.dettagliato = true;
    QVERIFY(a.salvaOfferta(r).ok());
    // Saving code 12 again replaced its quote: two rows, not three.
    QCOMPARE(t.righe(QStringLiteral("Offerta")), 2);
    t.riapri();
    // Goes through t.archivio() again, because the reference a was taken before the archive was
    // reopened.
    const auto letta = t.archivio().caricaOfferta(12);
    QVERIFY(letta.ok() && letta->has_value());
    const RigaOfferta& l = **letta;
    QCOMPARE(l.cliente, r.cliente);
    QCOMPARE(l.riferimento, r.riferimento);
    QCOMPARE(l.data, r.data);
    QCOMPARE(l.validita, 45);
    QCOMPARE(l.note, QStringLiteral("Seconda stesura"));
    QCOMPARE(l.dettagliato, true);

    // The quote goes with its model, in the same transaction as the sheet rows.
    QVERIFY(t.archivio().eliminaModello(12).ok());
    QCOMPARE(t.sql(QStringLiteral("SELECT codice FROM Offerta")), QVariantList{13});
}

// The company data has no code: each save replaces the one row, and before the first save a read
// succeeds with no value.
void TestArchivio::aziendaUnaRiga() {
    ArchivioTemporaneo t;
    Archivio& a = t.archivio();
    const auto vuota = a.leggiAzienda();
    QVERIFY(vuota.ok() && !vuota->has_value());
    // Eight bytes of PNG signature, with the length given explicitly, then a zero byte and a
    // thousand 0xFF bytes, 1009 in all. The zero would cut the data short if it were handled as a
    // C string, and 0xFF is not valid UTF-8, so only a true binary column returns it unchanged.
    QByteArray logo("\x89PNG\r\n\x1a\n", 8);
    logo.append('\0').append(QByteArray(1000, '\xff'));
    RigaAzienda r{QStringLiteral("Stampi Bianchi"),
                  QStringLiteral("Via Po 3\n10100 Torino"),
                  QStringLiteral("IT01234567890"),
                  QStringLiteral("011 123456"),
                  QStringLiteral("a@b.it"),
                  logo,
                  QStringLiteral("Pagamento a 60 giorni"),
                  60};
    QVERIFY(a.salvaAzienda(r).ok());
    r.nome = QStringLiteral("Stampi Bianchi S.p.A.");
    QVERIFY(a.salvaAzienda(r).ok());
    QCOMPARE(t.righe(QStringLiteral("Azienda")), 1);
    const auto letta = a.leggiAzienda();
    QVERIFY(letta.ok() && letta->has_value());
    QCOMPARE((*letta)->nome, r.nome);
    QCOMPARE((*letta)->indirizzo, r.indirizzo);
    QCOMPARE((*letta)->logo, logo);
    QCOMPARE((*letta)->validita, 60);
    // Saving an empty logo must remove the stored one, not leave it as it was.
    r.logo.clear();
    QVERIFY(a.salvaAzienda(r).ok());
    QVERIFY(a.leggiAzienda()->value().logo.isEmpty());
}

void TestArchivio::tabelleDellOffertaInUnFileVecchio() {
    OFFERTIX_SOLO_FILE();
    // A file of the six tables gets the quote's two; one whose Offerta lacks a column is refused.
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("vecchio.mdb"));
    creaSqlite(vecchio,
               {QStringLiteral("CREATE TABLE Modello (codice INTEGER NOT NULL UNIQUE, descr TEXT)")});
    {
        auto archivio = Archivio::apri(vecchio);
        QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
        // This file had no Offerta or Azienda, so the two saves succeed only if opening it
        // provided both tables. The company row is saved with its default values.
        QVERIFY(
            archivio->get()->salvaOfferta(RigaOfferta{1, QStringLiteral("c"), {}, {}, 30, {}, true}).ok());
        QVERIFY(archivio->get()->salvaAzienda(RigaAzienda{}).ok());
    }
    const QString errato = cartella.filePath(QStringLiteral("errato.mdb"));
    // Here Offerta exists but has only two of its columns. The file must be refused with the table
    // named in the message, and its bytes must stay the same.
    creaSqlite(errato, {QStringLiteral("CREATE TABLE Offerta (codice INTEGER, cliente TEXT)")});
    const QByteArray prima = impronta(errato);
    const auto rifiutato = Archivio::apri(errato);
    QVERIFY(!rifiutato.ok());
    QVERIFY2(rifiutato.errore().contains(QLatin1String("Offerta")), qPrintable(rifiutato.errore()));
    QCOMPARE(impronta(errato), prima);
}

// Runs the tests under a QCoreApplication, so no display is needed. The include after it brings in
// the moc code, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestArchivio)
#include "test_archivio.moc"
