// Part files read through the real offertix-parte (Open CASCADE in a process of its own):
// fixtures written at test time by Open CASCADE, in millimetres and in inches, in the three
// formats, then every kind of bad file. The readings go through LeggiVolume and
// LeggiSuperficie, so the figures are the ones a machining sheet would show.

#include "cad/automazionefile.h"
#include "cad/letturecad.h"
#include "cad/selettore.h"
#include "core/numeri.h"
#include "tests/cad/partiprova.h"
#include "tests/support/fintimessaggi.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace offertix;
using prova::Forma;
using prova::Unita;

Q_DECLARE_METATYPE(Forma)
Q_DECLARE_METATYPE(Unita)

namespace {

const QString Lettore = QStringLiteral(OFFERTIX_PARTE);

// A chain that must not be reached while a file serves the readings.
class NessunaApplicazione : public cad::Automazione {
public:
    int chiamate = 0;
    QString applicazione() const override { return QStringLiteral("FreeCAD"); }
    std::optional<cad::Oggetto> collega() override {
        ++chiamate;
        return std::nullopt;
    }
    std::optional<cad::Oggetto> documentoAttivo(cad::Oggetto) override { return std::nullopt; }
    std::optional<cad::Oggetto> modelli(cad::Oggetto, qint16) override { return std::nullopt; }
    std::optional<cad::Oggetto> corpo(cad::Oggetto) override { return std::nullopt; }
    std::optional<double> volume(cad::Oggetto) override { return std::nullopt; }
    std::optional<cad::Oggetto> facce(cad::Oggetto, qint16) override { return std::nullopt; }
    std::optional<qint32> conta(cad::Oggetto) override { return std::nullopt; }
    std::optional<cad::Oggetto> faccia(cad::Oggetto, qint32) override { return std::nullopt; }
    std::optional<double> area(cad::Oggetto) override { return std::nullopt; }
    void rilascia(cad::Oggetto) override {}
};

} // namespace

class TestAutomazioneFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void parti_data();
    void parti();
    void fileGuasti_data();
    void fileGuasti();
    void unSoloAvviso();
    void selettore();

private:
    QString scrivi(Forma forma, Unita unita, const QString& nome) {
        const QString percorso = m_cartella->filePath(nome);
        if (!prova::scriviParte(forma, unita, QFile::encodeName(percorso).toStdString()))
            return {};
        return percorso;
    }
    std::unique_ptr<QTemporaryDir> m_cartella;
};

void TestAutomazioneFile::init() {
    m_cartella = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cartella->isValid());
    QLocale::setDefault(QLocale::c());
}

void TestAutomazioneFile::parti_data() {
    QTest::addColumn<Forma>("forma");
    QTest::addColumn<Unita>("unita");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("superficie");
    QTest::addColumn<QString>("unitaFile");
    // The 100 x 200 x 100 box reads 2 and 6, as it does from FreeCAD, whatever the file's unit.
    QTest::newRow("STEP in mm") << Forma::Scatola << Unita::Mm << "scatola.step"
                                << "2"
                                << "6"
                                << "millimetre";
    QTest::newRow("STEP in pollici") << Forma::Scatola << Unita::Pollici << "scatola.stp"
                                     << "2"
                                     << "6"
                                     << "inch";
    QTest::newRow("IGES in mm") << Forma::Scatola << Unita::Mm << "scatola.igs"
                                << "2"
                                << "6"
                                << "";
    QTest::newRow("IGES in pollici") << Forma::Scatola << Unita::Pollici << "SCATOLA.IGES"
                                     << "2"
                                     << "6"
                                     << "";
    QTest::newRow("BREP") << Forma::Scatola << Unita::Mm << "scatola.brep"
                          << "2"
                          << "6"
                          << "";
    // 1,980,000 mm3; 104,000 mm2 is 10.4 dm2, of which 60 %.
    QTest::newRow("scatola con tasca, STEP") << Forma::Tasca << Unita::Mm << "tasca.step"
                                             << "1.98"
                                             << "6.24"
                                             << "millimetre";
    QTest::newRow("scatola con tasca, IGES in pollici") << Forma::Tasca << Unita::Pollici << "tasca.iges"
                                                        << "1.98"
                                                        << "6.24"
                                                        << "";
    QTest::newRow("scatola con tasca, BREP") << Forma::Tasca << Unita::Mm << "tasca.brep"
                                             << "1.98"
                                             << "6.24"
                                             << "";
    QTest::newRow("scatola con tasca, STEP a faccette") << Forma::Faccette << Unita::Mm << "faccette.step"
                                                        << "1.98"
                                                        << "6.24"
                                                        << "millimetre";
    // The first solid in the file's order: the 10 mm cube, 1,000 mm3 and 600 mm2.
    QTest::newRow("due solidi, STEP") << Forma::Solidi << Unita::Mm << "solidi.step"
                                      << "0.001"
                                      << "0.036"
                                      << "millimetre";
    QTest::newRow("due solidi, BREP") << Forma::Solidi << Unita::Mm << "solidi.brep"
                                      << "0.001"
                                      << "0.036"
                                      << "";
    QTest::newRow("assieme STEP") << Forma::Assieme << Unita::Mm << "assieme.step"
                                  << "0.001"
                                  << "0.036"
                                  << "millimetre";
    QTest::newRow("assieme STEP in pollici") << Forma::Assieme << Unita::Pollici << "assieme.step"
                                             << "0.001"
                                             << "0.036"
                                             << "inch";
}

void TestAutomazioneFile::parti() {
    QFETCH(Forma, forma);
    QFETCH(Unita, unita);
    QFETCH(QString, nome);
    QFETCH(QString, volume);
    QFETCH(QString, superficie);
    QFETCH(QString, unitaFile);
    const QString file = scrivi(forma, unita, nome);
    QVERIFY(!file.isEmpty());
    cad::AutomazioneFile cad(file, Lettore);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    const double v = LeggiVolume(cad, messaggi);
    const double s = LeggiSuperficie(cad, messaggi);
    QVERIFY2(cad.errore().isEmpty(), qPrintable(cad.errore()));
    if (unita == Unita::Mm) {
        // What the machining sheet shows.
        QCOMPARE(Numeri::mostra(v), std::optional(volume));
        QCOMPARE(Numeri::mostra(s), std::optional(superficie));
    } else {
        // Inches written with the writer's precision come back within a few parts in 1e11.
        const auto vicino = [](double letto, const QString& atteso) {
            return std::abs(letto - atteso.toDouble()) <= 1e-9 * atteso.toDouble();
        };
        QVERIFY2(vicino(v, volume), qPrintable(QString::number(v, 'g', 17)));
        QVERIFY2(vicino(s, superficie), qPrintable(QString::number(s, 'g', 17)));
    }
    if (!unitaFile.isEmpty())
        QCOMPARE(cad.unita().toLower(), unitaFile);
}

void TestAutomazioneFile::fileGuasti_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("non è un file di parti") << "testo"
                                            << "offerta.step"
                                            << "non è un file STEP valido";
    QTest::newRow("IGES che non lo è") << "testo"
                                       << "offerta.igs"
                                       << "non è un file IGES valido";
    QTest::newRow("STEP troncato") << "troncato"
                                   << "pezzo.step"
                                   << "non è un file STEP valido";
    // Open CASCADE loops for ever on this one: the time limit ends the reader.
    QTest::newRow("BREP troncato a metà") << "troncatobrep"
                                          << "pezzo.brep"
                                          << "tempo massimo di 5 s";
    QTest::newRow("BREP troncato all'inizio") << "iniziobrep"
                                              << "pezzo.brep"
                                              << "non è un file BREP valido";
    QTest::newRow("vuoto") << "vuoto"
                           << "vuoto.step"
                           << "il file è vuoto";
    QTest::newRow("superficie senza solido") << "superficie"
                                             << "superficie.igs"
                                             << "non contiene un solido";
    QTest::newRow("10 GB") << "enorme"
                           << "enorme.step"
                           << "troppo grande";
    QTest::newRow("senza permesso di lettura") << "chiuso"
                                               << "chiuso.step"
                                               << "permessi";
    QTest::newRow("una cartella") << "cartella"
                                  << "cartella.step"
                                  << "cartella";
    QTest::newRow("estensione sconosciuta") << "scatola"
                                            << "scatola.txt"
                                            << "formato non riconosciuto";
    QTest::newRow("non esiste") << "mancante"
                                << "mancante.step"
                                << "non esiste";
    QTest::newRow("lettore mancante") << "lettore"
                                      << "scatola.step"
                                      << "non si avvia";
    // Installed without its package, the reader is missing: the message names the package.
    QTest::newRow("lettore non installato") << "lettore"
                                            << "scatola.step"
                                            << "installare il pacchetto offertix-parte";
}

void TestAutomazioneFile::fileGuasti() {
    QFETCH(QString, caso);
    QFETCH(QString, nome);
    QFETCH(QString, motivo);
    const QString file = m_cartella->filePath(nome);
    const auto scriviTesto = [&](const QByteArray& dati) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dati);
    };
    QString lettore = Lettore;
    if (caso == QLatin1String("testo")) {
        scriviTesto("Gentile cliente,\nin allegato l'offerta.\n");
    } else if (caso == QLatin1String("troncato") || caso.endsWith(QLatin1String("brep"))) {
        const QString intero =
            m_cartella->filePath(caso == QLatin1String("troncato") ? "intero.step" : "intero.brep");
        QVERIFY(prova::scriviParte(Forma::Tasca, Unita::Mm, QFile::encodeName(intero).toStdString()));
        QFile f(intero);
        QVERIFY(f.open(QIODevice::ReadOnly));
        scriviTesto(f.read(caso == QLatin1String("iniziobrep") ? 200 : f.size() / 2));
    } else if (caso == QLatin1String("vuoto")) {
        scriviTesto({});
    } else if (caso == QLatin1String("superficie")) {
        QVERIFY(prova::scriviParte(Forma::Superficie, Unita::Mm, QFile::encodeName(file).toStdString()));
    } else if (caso == QLatin1String("enorme")) {
        // Sparse: 10 GB that take no room on the disk.
        scriviTesto("ISO-10303-21;\n");
        QCOMPARE(::truncate(QFile::encodeName(file).constData(), off_t(10) << 30), 0);
    } else if (caso == QLatin1String("chiuso")) {
        QVERIFY(prova::scriviParte(Forma::Scatola, Unita::Mm, QFile::encodeName(file).toStdString()));
        // Tests may run as root, who reads anything: the reader judges by the bits.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0), 0);
    } else if (caso == QLatin1String("cartella")) {
        QVERIFY(QDir(m_cartella->path()).mkdir(nome));
    } else if (caso == QLatin1String("scatola") || caso == QLatin1String("lettore")) {
        QVERIFY(prova::scriviParte(Forma::Scatola, Unita::Mm, QFile::encodeName(file).toStdString()));
        if (caso == QLatin1String("lettore"))
            lettore = m_cartella->filePath(QStringLiteral("offertix-parte-mancante"));
    }

    // A short limit, for a damaged file that makes Open CASCADE loop.
    cad::AutomazioneFile cad(file, lettore, std::chrono::seconds(5));
    FintiMessaggi messaggi;
    QCOMPARE(LeggiVolume(cad, messaggi), 0.0);
    const QStringList testi = messaggi.prendi();
    QCOMPARE(testi.size(), 1);
    // The file by its name, and the reason.
    QVERIFY2(testi[0].startsWith(QStringLiteral("Impossibile leggere il file %1: ").arg(nome)),
             qPrintable(testi[0]));
    QVERIFY2(testi[0].contains(motivo), qPrintable(testi[0]));
    QVERIFY(testi[0].endsWith(QLatin1String(" !")));
}

void TestAutomazioneFile::unSoloAvviso() {
    // A button that reads a volume and a surface from one bad file tells it once, and gives
    // 0 for both; the reader runs once.
    const QString file = m_cartella->filePath(QStringLiteral("vuoto.stp"));
    QFile(file).open(QIODevice::WriteOnly);
    cad::AutomazioneFile cad(file, Lettore);
    FintiMessaggi messaggi;
    QCOMPARE(LeggiVolume(cad, messaggi), 0.0);
    QCOMPARE(LeggiSuperficie(cad, messaggi), 0.0);
    QCOMPARE(messaggi.testi(),
             QStringList{QStringLiteral("Impossibile leggere il file vuoto.stp: il file è vuoto !")});
}

void TestAutomazioneFile::selettore() {
    const QString file = scrivi(Forma::Scatola, Unita::Mm, QStringLiteral("scatola.step"));
    NessunaApplicazione applicazione;
    cad::Selettore cad(applicazione, Lettore);
    FintiMessaggi messaggi;
    {
        cad::Selettore::DaFile daFile(cad, file);
        messaggi.permettiAvvisi(false);
        QCOMPARE(LeggiVolume(cad, messaggi), 2.0);
        QCOMPARE(LeggiSuperficie(cad, messaggi), 6.0);
        QCOMPARE(applicazione.chiamate, 0);
    }
    // Afterwards the CAD application serves again, with its own message.
    messaggi.permettiAvvisi(true);
    QCOMPARE(LeggiVolume(cad, messaggi), 0.0);
    QCOMPARE(applicazione.chiamate, 1);
    QCOMPARE(messaggi.testi(), QStringList{QStringLiteral("FreeCAD deve essere attivo !")});
}

QTEST_MAIN(TestAutomazioneFile)
#include "test_automazionefile.moc"
