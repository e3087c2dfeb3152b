// Where the register lives: beside the program when its folder can be written, the user's data
// folder when it cannot or when the program is installed, the file named with --archivio; and
// what follows the register there (its creation, the Access conversion offer).

#include "app/avvio.h"
#include "app/sedearchivio.h"
#include "store/archivio.h"
#include "tests/support/fintimessaggi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace offertix;

namespace {

// The environment of one case, put back afterwards.
class Ambiente {
public:
    explicit Ambiente(const char* nome) : m_nome(nome), m_era(qEnvironmentVariableIsSet(nome)) {
        if (m_era)
            m_valore = qgetenv(nome);
    }
    ~Ambiente() {
        if (m_era)
            qputenv(m_nome, m_valore);
        else
            qunsetenv(m_nome);
    }

private:
    const char* m_nome;
    bool m_era;
    QByteArray m_valore;
};

bool mai(const QString&) {
    return false;
}
bool sempre(const QString&) {
    return true;
}

} // namespace

class TestSedeArchivio : public QObject {
    Q_OBJECT

private slots:
    // As main() names it: the data folder takes the application's name.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Offertix")); }
    void init();
    void cleanup();
    void scelta_data();
    void scelta();
    void senzaCasaNessunaCartella();
    void cartellaRichiestaMancante();
    void collegamento_data();
    void collegamento();
    void scrivibilitaVera();
    void installazioneCreaIlDatabaseNeiDati();
    void conversioneSegueIlDatabase();
    void server_data();
    void server();

private:
    std::unique_ptr<QTemporaryDir> m_radice;
    std::unique_ptr<Ambiente> m_home, m_xdg;
    QString m_corrente;
    QString percorso(const QString& relativo) const { return QDir(m_radice->path()).filePath(relativo); }
};

void TestSedeArchivio::init() {
    m_radice = std::make_unique<QTemporaryDir>();
    QVERIFY(m_radice->isValid());
    m_home = std::make_unique<Ambiente>("HOME");
    m_xdg = std::make_unique<Ambiente>("XDG_DATA_HOME");
    qputenv("HOME", percorso(QStringLiteral("casa")).toLocal8Bit());
    qunsetenv("XDG_DATA_HOME");
    QVERIFY(QDir().mkpath(percorso(QStringLiteral("casa"))));
    // A plain unpacked copy, and an installed one: bin/ with share/offertix/ beside it.
    QVERIFY(QDir().mkpath(percorso(QStringLiteral("copia"))));
    QVERIFY(QDir().mkpath(percorso(QStringLiteral("usr/bin"))));
    QVERIFY(QDir().mkpath(percorso(QStringLiteral("usr/share/offertix"))));
    QVERIFY(QDir().mkpath(percorso(QStringLiteral("mia/bin"))));
    QVERIFY(QDir().mkpath(percorso(QStringLiteral("altrove"))));
    m_corrente = QDir::currentPath();
    QVERIFY(QDir::setCurrent(percorso(QStringLiteral("altrove"))));
}

void TestSedeArchivio::cleanup() {
    QDir::setCurrent(m_corrente);
    m_xdg.reset();
    m_home.reset();
    m_radice.reset();
}

void TestSedeArchivio::scelta_data() {
    QTest::addColumn<QString>("programma"); // relative to the test's root
    QTest::addColumn<bool>("scrivibile");
    QTest::addColumn<QString>("richiesto"); // --archivio, relative to the current folder "altrove"
    QTest::addColumn<QString>("cartella");  // expected, relative to the root
    QTest::addColumn<QString>("nome");

    const QString dati = QStringLiteral("casa/.local/share/Offertix");
    QTest::newRow("copia scrivibile: accanto al programma") << "copia" << true << ""
                                                            << "copia"
                                                            << "Offertix.mdb";
    QTest::newRow("copia in sola lettura: nei dati dell'utente")
        << "copia" << false << "" << dati << "Offertix.mdb";
    QTest::newRow("installato e scrivibile (root): nei dati dell'utente")
        << "usr/bin" << true << "" << dati << "Offertix.mdb";
    QTest::newRow("una bin/ senza share/offertix/ non è un'installazione") << "mia/bin" << true << ""
                                                                           << "mia/bin"
                                                                           << "Offertix.mdb";
    QTest::newRow("--archivio, file relativo alla cartella di partenza")
        << "usr/bin" << false << "preventivi.db"
        << "altrove"
        << "preventivi.db";
    QTest::newRow("--archivio, file assoluto in un'altra cartella") << "copia" << true << "@/mia/altro.mdb"
                                                                    << "mia"
                                                                    << "altro.mdb";
    QTest::newRow("--archivio, una cartella: il suo Offertix.mdb") << "copia" << true << "../copia"
                                                                   << "copia"
                                                                   << "Offertix.mdb";
    QTest::newRow("--archivio vince sulla cartella scrivibile") << "copia" << true << "sub/../x.mdb"
                                                                << "altrove"
                                                                << "x.mdb";
}

void TestSedeArchivio::scelta() {
    QFETCH(QString, programma);
    QFETCH(bool, scrivibile);
    QFETCH(QString, richiesto);
    QFETCH(QString, cartella);
    QFETCH(QString, nome);
    richiesto.replace(QLatin1Char('@'), m_radice->path());
    QVERIFY(QDir().mkpath(percorso(QStringLiteral("altrove/sub"))));

    const auto sede = SedeArchivio::scegli(percorso(programma), richiesto, scrivibile ? sempre : mai);
    QVERIFY2(sede.ok(), qPrintable(sede.errore()));
    QCOMPARE(sede->cartella, QDir::cleanPath(percorso(cartella)));
    QCOMPARE(sede->nome, nome);
    QCOMPARE(sede->percorso(), QDir(sede->cartella).filePath(nome));
    // The data folder is made on the way, so that the register can be created in it.
    QVERIFY(QFileInfo(sede->cartella).isDir());
}

void TestSedeArchivio::senzaCasaNessunaCartella() {
    qunsetenv("HOME");
    const auto sede = SedeArchivio::scegli(percorso(QStringLiteral("usr/bin")), QString(), sempre);
    QVERIFY(!sede.ok());
    QVERIFY2(sede.errore().contains(QLatin1String("HOME")), qPrintable(sede.errore()));
    // With XDG_DATA_HOME the home is not needed.
    qputenv("XDG_DATA_HOME", percorso(QStringLiteral("xdg")).toLocal8Bit());
    const auto xdg = SedeArchivio::scegli(percorso(QStringLiteral("usr/bin")), QString(), sempre);
    QVERIFY2(xdg.ok(), qPrintable(xdg.errore()));
    QCOMPARE(xdg->cartella, percorso(QStringLiteral("xdg/Offertix")));
}

void TestSedeArchivio::cartellaRichiestaMancante() {
    const auto sede =
        SedeArchivio::scegli(percorso(QStringLiteral("copia")), QStringLiteral("manca/Offertix.mdb"), sempre);
    QVERIFY(!sede.ok());
    QVERIFY2(sede.errore().contains(percorso(QStringLiteral("altrove/manca"))), qPrintable(sede.errore()));
    QVERIFY(!QFileInfo::exists(percorso(QStringLiteral("altrove/manca"))));
}

void TestSedeArchivio::collegamento_data() {
    QTest::addColumn<QString>("programma"); // relative to the test's root
    QTest::addColumn<QString>("richiesto"); // --archivio, relative to "altrove"
    QTest::addColumn<QString>("link");      // made, relative to the root
    QTest::addColumn<QString>("bersaglio"); // where it points, relative to the root
    QTest::addColumn<bool>("accettato");
    QTest::newRow("--archivio, collegamento a un disco non collegato") << "copia"
                                                                       << "preventivi.db"
                                                                       << "altrove/preventivi.db"
                                                                       << "disco/Offertix.mdb" << false;
    QTest::newRow("--archivio, una cartella con un collegamento vuoto") << "copia"
                                                                        << "."
                                                                        << "altrove/Offertix.mdb"
                                                                        << "spostato.mdb" << false;
    QTest::newRow("accanto al programma, un collegamento vuoto") << "copia"
                                                                 << ""
                                                                 << "copia/Offertix.mdb"
                                                                 << "casa/vecchio/Offertix.mdb" << false;
    QTest::newRow("un collegamento che rimanda a sé") << "copia"
                                                      << "x.mdb"
                                                      << "altrove/x.mdb"
                                                      << "altrove/x.mdb" << false;
    QTest::newRow("un collegamento a un file che c'è") << "copia"
                                                       << "x.mdb"
                                                       << "altrove/x.mdb"
                                                       << "casa/registro.mdb" << true;
}

// A register that is a symbolic link to nothing is refused with where it points; nothing is
// made there. A link to a file that is there is the register.
void TestSedeArchivio::collegamento() {
#ifndef Q_OS_UNIX
    QSKIP("symbolic links of the Unix kind");
#else
    QFETCH(QString, programma);
    QFETCH(QString, richiesto);
    QFETCH(QString, link);
    QFETCH(QString, bersaglio);
    QFETCH(bool, accettato);
    if (accettato) {
        QFile registro(percorso(bersaglio));
        QVERIFY(registro.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(percorso(bersaglio), percorso(link)));
    const auto sede = SedeArchivio::scegli(percorso(programma), richiesto, sempre);
    if (accettato) {
        QVERIFY2(sede.ok(), qPrintable(sede.errore()));
        QCOMPARE(sede->percorso(), percorso(link));
        return;
    }
    QVERIFY2(!sede.ok(), qPrintable(sede.ok() ? sede->percorso() : QString()));
    QVERIFY2(sede.errore().contains(QStringLiteral("Impossibile aprire il database %1: è un collegamento "
                                                   "simbolico a %2, che non esiste")
                                        .arg(percorso(link), percorso(bersaglio))),
             qPrintable(sede.errore()));
    QVERIFY(sede.errore().endsWith(QStringLiteral("Il programma si chiude.")));
    if (bersaglio != link)
        QVERIFY(!QFileInfo::exists(percorso(bersaglio)));
#endif
}

void TestSedeArchivio::scrivibilitaVera() {
    const QString copia = percorso(QStringLiteral("copia"));
    QVERIFY(SedeArchivio::cartellaScrivibile(copia));
    // The trial file is gone again.
    QCOMPARE(QDir(copia).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!SedeArchivio::cartellaScrivibile(percorso(QStringLiteral("nessuna"))));
#ifdef Q_OS_LINUX
    // A folder nobody can create files in, root included, without a mount of our own.
    QVERIFY(!SedeArchivio::cartellaScrivibile(QStringLiteral("/proc")));
    if (::geteuid() != 0) {
        QFile::setPermissions(copia, QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(!SedeArchivio::cartellaScrivibile(copia));
        QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // And the real check in the choice: a copy in a folder that cannot be written.
    const auto sede = SedeArchivio::scegli(QStringLiteral("/proc"), QString());
    QVERIFY2(sede.ok(), qPrintable(sede.errore()));
    QCOMPARE(sede->cartella, percorso(QStringLiteral("casa/.local/share/Offertix")));
#endif
}

void TestSedeArchivio::installazioneCreaIlDatabaseNeiDati() {
    const auto sede = SedeArchivio::scegli(percorso(QStringLiteral("usr/bin")), QString());
    QVERIFY2(sede.ok(), qPrintable(sede.errore()));
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    const auto archivio = Avvio::apriArchivio(sede->cartella, messaggi, QString(), sede->nome);
    QVERIFY(archivio);
    QVERIFY(QFileInfo(percorso(QStringLiteral("casa/.local/share/Offertix/Offertix.mdb"))).isFile());
    QVERIFY(!QFileInfo::exists(percorso(QStringLiteral("usr/bin/Offertix.mdb"))));
    QVERIFY(archivio->modelli().ok());
}

void TestSedeArchivio::conversioneSegueIlDatabase() {
    // An Access file put in the data folder is offered for conversion there; refused, it stays.
    const QString dati = percorso(QStringLiteral("casa/.local/share/Offertix"));
    QVERIFY(QDir().mkpath(dati));
    QByteArray access(4096, '\0');
    access.replace(4, 15, "Standard Jet DB");
    QFile file(QDir(dati).filePath(QStringLiteral("Offertix.mdb")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(access);
    file.close();

    const auto sede = SedeArchivio::scegli(percorso(QStringLiteral("usr/bin")), QString());
    QVERIFY2(sede.ok(), qPrintable(sede.errore()));
    FintiMessaggi messaggi;
    messaggi.rispondi(false);
    QVERIFY(!Avvio::apriArchivio(sede->cartella, messaggi, QString(), sede->nome));
    const QStringList testi = messaggi.prendi();
    QCOMPARE(testi.size(), 2);
    QVERIFY2(testi.first().contains(QLatin1String("Vuoi convertirlo")), qPrintable(testi.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), access);
}

void TestSedeArchivio::server_data() {
    QTest::addColumn<QByteArray>("variabile"); // OFFERTIX_DATABASE; unset when null
    QTest::addColumn<QByteArray>("ini");       // Offertix.ini beside the program; none when null
    QTest::addColumn<QString>("nome");         // the server's name in the title; empty: the file
    QTest::addColumn<QString>("errore");       // a part of the refusal; empty: no refusal

    QTest::newRow("nessuna impostazione") << QByteArray() << QByteArray() << ""
                                          << "";
    QTest::newRow("ini senza server") << QByteArray() << QByteArray("[altro]\nx=1\n") << ""
                                      << "";
    QTest::newRow("ini con server") << QByteArray()
                                    << QByteArray("database=host=db.officina dbname=offertix user=mario\n")
                                    << "offertix@db.officina"
                                    << "";
    QTest::newRow("ini con più server")
        << QByteArray() << QByteArray("database=\"host=a,b dbname=registro sslmode=require\"\n")
        << "registro@a,b"
        << "";
    QTest::newRow("servizio") << QByteArray("service=offertix") << QByteArray() << "offertix"
                              << "";
    QTest::newRow("la variabile vince") << QByteArray("host=/run/pg dbname=prova")
                                        << QByteArray("database=host=altro dbname=x\n") << "prova@/run/pg"
                                        << "";
    QTest::newRow("password nell'ini")
        << QByteArray() << QByteArray("database=host=db dbname=offertix password=segreta\n") << ""
        << "password";
    QTest::newRow("password nella variabile") << QByteArray("host=db password=x") << QByteArray() << ""
                                              << "non tiene password";
    QTest::newRow("stringa illeggibile") << QByteArray("host=db nonsochiave=1") << QByteArray() << ""
                                         << "non è valida";
}

void TestSedeArchivio::server() {
    QFETCH(QByteArray, variabile);
    QFETCH(QByteArray, ini);
    QFETCH(QString, nome);
    QFETCH(QString, errore);
    const Ambiente era("OFFERTIX_DATABASE");
    if (variabile.isNull())
        qunsetenv("OFFERTIX_DATABASE");
    else
        qputenv("OFFERTIX_DATABASE", variabile);
    const QString programma = percorso(QStringLiteral("copia"));
    if (!ini.isNull()) {
        QFile f(QDir(programma).filePath(QStringLiteral("Offertix.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    const auto scelto = SedeArchivio::server(programma);
    if (!errore.isEmpty()) {
        QVERIFY(!scelto.ok());
        QVERIFY2(scelto.errore().contains(errore), qPrintable(scelto.errore()));
        QVERIFY2(scelto.errore().contains(QLatin1String("Il programma si chiude")),
                 qPrintable(scelto.errore()));
        return;
    }
    QVERIFY2(scelto.ok(), qPrintable(scelto.errore()));
    QCOMPARE(scelto->has_value(), !nome.isEmpty());
    if (!nome.isEmpty())
        QCOMPARE((*scelto)->nome, nome);
}

QTEST_GUILESS_MAIN(TestSedeArchivio)
#include "test_sedearchivio.moc"
