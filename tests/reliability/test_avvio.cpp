// The program's start on a file it cannot use: random bytes, a database cut short, an Access
// header (converted or not), an empty file, a table without one of its columns, a folder in the
// file's place, a read-only folder with no file. Each gives one message that says why and that
// the program ends, the start gives no database, and the folder is byte for byte as before.
// A missing file and a good one open.

#include "app/avvio.h"
#include "store/archivio.h"
#include "tests/reliability/condizioni.h"
#include "tests/reliability/verifiche.h"
#include "tests/support/fintimessaggi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace offertix;

namespace {

enum class Contenuto {
    Nessuno,         // no file
    Buono,           // a database of the program
    Casuale,         // random bytes
    TroncatoUnByte,  // a good database without its last byte
    TroncatoPagina,  // ... without its last page
    TroncatoMeta,    // ... cut in half
    TroncatoTesta,   // ... only its first 100 bytes
    Access,          // the header of an Access file, then nothing usable
    Vuoto,           // zero bytes
    ColonnaMancante, // a table without one of its columns
    Cartella,        // a folder where the file should be
    Testo,           // a text export
    CartellaChiusa,  // no file, and the folder takes none
};

// A database of the program with some rows, its bytes.
QByteArray databaseBuono() {
    QTemporaryDir d;
    const QString p = d.filePath(QStringLiteral("x.mdb"));
    {
        auto a = Archivio::apri(p);
        if (!a)
            qFatal("%s", qPrintable(a.errore()));
        Archivio& archivio = *a.valore();
        const auto scritto = archivio.inUnaTransazione([&]() -> Esito<void> {
            for (int codice = 1; codice <= 400; ++codice) {
                if (const auto e = archivio.salvaModello({codice, QStringLiteral("Stampo %1").arg(codice)});
                    !e)
                    return Errore{e.errore()};
                if (const auto e =
                        archivio.salvaRiga(Foglio::Lavorazioni, codice, {{QStringLiteral("v1"), 1.5}});
                    !e)
                    return e;
            }
            return {};
        });
        if (!scritto)
            qFatal("%s", qPrintable(scritto.errore()));
    }
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void scrivi(const QString& percorso, const QByteArray& byte) {
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(byte), byte.size());
}

QString importatore() {
    return QStringLiteral(OFFERTIX_IMPORT);
}

int inutilizzabili = 0, rifiutati = 0, intatti = 0;

} // namespace

Q_DECLARE_METATYPE(Contenuto)

class TestAvvio : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_cartellaDiLavoro = QDir::currentPath(); }
    void init() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void cleanup() { QDir::setCurrent(m_cartellaDiLavoro); }
    void cleanupTestCase();

    void fileInutilizzabile_data();
    void fileInutilizzabile();
    void fileUtilizzabile_data();
    void fileUtilizzabile();
    void centomilaModelli();

private:
    QString m_cartellaDiLavoro;
};

void TestAvvio::fileInutilizzabile_data() {
    QTest::addColumn<Contenuto>("contenuto");
    QTest::addColumn<QList<bool>>("risposte"); // to the conversion question
    QTest::addColumn<QString>("motivo");

    QTest::newRow("byte a caso") << Contenuto::Casuale << QList<bool>() << "non è un database di Offertix";
    QTest::newRow("troncato di un byte") << Contenuto::TroncatoUnByte << QList<bool>() << "troncato";
    QTest::newRow("troncato di una pagina") << Contenuto::TroncatoPagina << QList<bool>() << "danneggiato";
    QTest::newRow("troncato a metà") << Contenuto::TroncatoMeta << QList<bool>() << "danneggiato";
    QTest::newRow("solo l'intestazione") << Contenuto::TroncatoTesta << QList<bool>() << "danneggiato";
    QTest::newRow("Access, non convertito")
        << Contenuto::Access << QList<bool>{false} << "non è stato convertito";
    QTest::newRow("Access, conversione fallita")
        << Contenuto::Access << QList<bool>{true} << "non è riuscita";
    QTest::newRow("vuoto") << Contenuto::Vuoto << QList<bool>() << "vuoto";
    QTest::newRow("colonna mancante")
        << Contenuto::ColonnaMancante << QList<bool>() << "nella tabella Costi manca la colonna v5";
    QTest::newRow("una cartella al posto del file")
        << Contenuto::Cartella << QList<bool>() << "non è un file";
    QTest::newRow("testo") << Contenuto::Testo << QList<bool>() << "non è un database di Offertix";
    QTest::newRow("cartella di sola lettura, nessun file")
        << Contenuto::CartellaChiusa << QList<bool>() << "non si può creare il file: è di sola lettura";
}

void TestAvvio::fileInutilizzabile() {
    QFETCH(Contenuto, contenuto);
    QFETCH(QList<bool>, risposte);
    QFETCH(QString, motivo);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString cartella = base.filePath(QStringLiteral("programma"));
    QVERIFY(QDir().mkpath(cartella));
    const QString percorso = QDir(cartella).filePath(QString::fromLatin1(Avvio::NomeFile));
    QRandomGenerator caso(20240611);
    switch (contenuto) {
    case Contenuto::Casuale: {
        QByteArray byte(64 * 1024, '\0');
        for (char& c : byte)
            c = char(caso.bounded(256));
        scrivi(percorso, byte);
        break;
    }
    case Contenuto::TroncatoUnByte:
    case Contenuto::TroncatoPagina:
    case Contenuto::TroncatoMeta:
    case Contenuto::TroncatoTesta: {
        const QByteArray buono = databaseBuono();
        const qsizetype lunghezza = contenuto == Contenuto::TroncatoUnByte   ? buono.size() - 1
                                    : contenuto == Contenuto::TroncatoPagina ? buono.size() - 4096
                                    : contenuto == Contenuto::TroncatoMeta   ? buono.size() / 2
                                                                             : 100;
        scrivi(percorso, buono.left(lunghezza));
        break;
    }
    case Contenuto::Access: {
        QByteArray byte(8192, '\0');
        byte.replace(4, 15, "Standard Jet DB");
        for (qsizetype i = 2048; i < byte.size(); ++i)
            byte[i] = char(caso.bounded(256));
        scrivi(percorso, byte);
        break;
    }
    case Contenuto::Vuoto:
        scrivi(percorso, QByteArray());
        break;
    case Contenuto::ColonnaMancante: {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mano"));
            db.setDatabaseName(percorso);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE Modello (codice INTEGER, descr TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Modello VALUES (1, 'Stampo')")));
            QVERIFY(q.exec(
                QStringLiteral("CREATE TABLE Costi (codice INTEGER, v1 REAL, v2 REAL, v3 REAL, v4 REAL)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("mano"));
        break;
    }
    case Contenuto::Cartella:
        QVERIFY(QDir().mkpath(QDir(percorso).filePath(QStringLiteral("dentro"))));
        break;
    case Contenuto::Testo:
        scrivi(percorso, QByteArrayLiteral("codice;descr\n1;Stampo\n2;Coperchio\n").repeated(20));
        break;
    case Contenuto::CartellaChiusa:
    case Contenuto::Nessuno:
    case Contenuto::Buono:
        break;
    }
    const auto prima = Verifiche::fotografia(cartella);
    const QStringList voci = QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    std::optional<Condizioni::SolaLettura> chiusa;
    if (contenuto == Contenuto::CartellaChiusa) {
        chiusa.emplace(cartella);
        QVERIFY(chiusa->efficace());
    }

    FintiMessaggi messaggi;
    for (bool r : risposte)
        messaggi.rispondi(r);
    const std::unique_ptr<Archivio> archivio = Avvio::apriArchivio(cartella, messaggi, importatore());
    chiusa.reset();
    ++inutilizzabili;

    QVERIFY(!archivio);
    QCOMPARE(messaggi.risposteRimaste(), 0);
    const QStringList testi = messaggi.testi();
    // The question, if any, then one message.
    QCOMPARE(testi.size(), int(risposte.size()) + 1);
    const QString messaggio = testi.last();
    QVERIFY2(messaggio.contains(motivo), qPrintable(messaggio));
    QVERIFY2(messaggio.contains(QLatin1String(Avvio::NomeFile)), qPrintable(messaggio));
    QVERIFY2(messaggio.contains(QStringLiteral("il programma si chiude"), Qt::CaseInsensitive),
             qPrintable(messaggio));
    ++rifiutati;
    QCOMPARE(Verifiche::fotografia(cartella), prima);
    QCOMPARE(QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), voci);
    ++intatti;
}

void TestAvvio::fileUtilizzabile_data() {
    QTest::addColumn<Contenuto>("contenuto");
    QTest::newRow("nessun file: creato") << Contenuto::Nessuno;
    QTest::newRow("database del programma") << Contenuto::Buono;
}

void TestAvvio::fileUtilizzabile() {
    QFETCH(Contenuto, contenuto);
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    const QString percorso = cartella.filePath(QString::fromLatin1(Avvio::NomeFile));
    if (contenuto == Contenuto::Buono)
        scrivi(percorso, databaseBuono());
    const QByteArray prima = Verifiche::impronta(percorso);

    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    std::unique_ptr<Archivio> archivio = Avvio::apriArchivio(cartella.path(), messaggi, importatore());
    QVERIFY(archivio);
    // Opened by its bare name, in the program's folder.
    QCOMPARE(QDir::current(), QDir(cartella.path()));
    QCOMPARE(archivio->percorso(), QString::fromLatin1(Avvio::NomeFile));
    const auto modelli = archivio->modelli();
    QVERIFY(modelli.ok());
    QCOMPARE(modelli->size(), contenuto == Contenuto::Buono ? 400 : 0);
    archivio.reset();
    if (contenuto == Contenuto::Buono)
        QCOMPARE(Verifiche::impronta(percorso), prima); // opening writes nothing
    QCOMPARE(QDir(cartella.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QString::fromLatin1(Avvio::NomeFile)});
}

// What the checks of a start cost on a large register: the figures, no limit.
void TestAvvio::centomilaModelli() {
    constexpr int Modelli = 100000;
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QString::fromLatin1(Avvio::NomeFile));
    {
        auto a = Archivio::apri(percorso);
        QVERIFY(a.ok());
        Archivio& archivio = *a.valore();
        const auto scritto = archivio.inUnaTransazione([&]() -> Esito<void> {
            for (int codice = 1; codice <= Modelli; ++codice)
                if (const auto e =
                        archivio.salvaModello({codice, QStringLiteral("Stampo numero %1").arg(codice)});
                    !e)
                    return Errore{e.errore()};
            return {};
        });
        QVERIFY(scritto.ok());
    }
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    QElapsedTimer t;
    t.start();
    std::unique_ptr<Archivio> archivio = Avvio::apriArchivio(cartella.path(), messaggi, importatore());
    const qint64 avvio = t.elapsed();
    QVERIFY(archivio);
    t.restart();
    const auto modelli = archivio->modelli();
    const qint64 elenco = t.elapsed();
    QVERIFY(modelli.ok());
    QCOMPARE(modelli->size(), Modelli);
    archivio.reset();
    // The quick check alone, which the opening runs among its checks.
    t.restart();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("controllo"));
    db.setDatabaseName(percorso);
    QVERIFY(db.open());
    QString esito;
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA quick_check")) && q.next());
        esito = q.value(0).toString();
    }
    const qint64 controllo = t.elapsed();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("controllo"));
    QCOMPARE(esito, QStringLiteral("ok"));
    Verifiche::cifre(
        QStringLiteral("avvio"),
        QStringLiteral("%1 modelli, file di %2 KiB: apertura con i controlli %3 ms, elenco dei modelli "
                       "%4 ms; di cui il quick_check di SQLite, da solo, %5 ms")
            .arg(Modelli)
            .arg(QFileInfo(percorso).size() / 1024)
            .arg(avvio)
            .arg(elenco)
            .arg(controllo));
}

void TestAvvio::cleanupTestCase() {
    Verifiche::cifre(
        QStringLiteral("avvio"),
        QStringLiteral("%1 file inutilizzabili all'avvio: %2 rifiutati con il motivo e la chiusura, "
                       "%3 lasciati byte per byte com'erano; aperti o cambiati %4")
            .arg(inutilizzabili)
            .arg(rifiutati)
            .arg(intatti)
            .arg(inutilizzabili - intatti));
}

QTEST_GUILESS_MAIN(TestAvvio)
#include "test_avvio.moc"
