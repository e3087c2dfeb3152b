// Part files read through the real offertix-parte (Open CASCADE in a process of its own):
// fixtures written at test time by Open CASCADE, in millimetres and in inches, in the three
// formats, then every kind of bad file. The readings go through LeggiVolume and
// LeggiSuperficie, so the figures are the ones a machining sheet would show.

#include "cad/automazionefile.h"
#include "cad/avanzamento.h"
#include "core/sanitizzato.h"
#include "cad/scelta.h"
#include "cad/letturecad.h"
#include "cad/selettore.h"
#include "core/numeri.h"
#include "tests/cad/partiprova.h"
#include "tests/support/fintimessaggi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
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

// The user's choice among several solids, given in advance; records what was offered.
class SceltaFissa : public cad::Scelta {
public:
    std::optional<qint32> risposta;
    int chieste = 0;
    std::vector<cad::Solido> offerti;

protected:
    std::optional<qint32> chiedi(const std::vector<cad::Solido>& solidi) override {
        ++chieste;
        offerti = solidi;
        return risposta;
    }
};

// A progress window whose user presses "Annulla" after the given time.
class AnnullaDopo : public cad::Avanzamento {
public:
    explicit AnnullaDopo(int ms) : m_ms(ms) {
        m_pressione.setSingleShot(true);
        QObject::connect(&m_pressione, &QTimer::timeout, [this] {
            if (m_annulla)
                m_annulla();
        });
    }
    int iniziate = 0, finite = 0;
    // As the real window, the reading's "Annulla" holds only while it runs: a later reading
    // is not stopped by the press meant for an earlier one.
    void inizia(const QString&, std::function<void()> annulla) override {
        ++iniziate;
        m_annulla = std::move(annulla);
        m_pressione.start(m_ms);
    }
    void finisce() override {
        ++finite;
        m_pressione.stop();
        m_annulla = nullptr;
    }
    QList<QObject*> ammessi() const override { return {}; }

private:
    int m_ms;
    std::function<void()> m_annulla;
    QTimer m_pressione;
};

// The offertix-parte processes this test has started that are still there.
int lettoriVivi() {
    int n = 0;
    const QString mio = QString::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray testo = stat.readAll();
        // pid (comm) state ppid ...: the name may hold blanks, so read after its bracket.
        const QList<QByteArray> campi = testo.mid(testo.lastIndexOf(')') + 2).split(' ');
        if (campi.value(1) == mio.toLatin1() && testo.contains("(offertix-parte)"))
            ++n;
    }
    return n;
}

using Scatola = std::array<double, 6>;

} // namespace

Q_DECLARE_METATYPE(Scatola)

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
    void solidi_data();
    void solidi();
    void rovesciati_data();
    void rovesciati();
    void limiteDiMemoria();
    void annullata();
    void limitePer_data();
    void limitePer();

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

// Several solids: each is offered with its figures, measured by hand from the fixtures
// (a 10 mm cube: 1,000 mm3 and 600 mm2; the 100 x 200 x 100 box: 2,000,000 mm3 and
// 100,000 mm2), and whichever the user takes is what both readings of the press measure.
void TestAutomazioneFile::solidi_data() {
    QTest::addColumn<Forma>("forma");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QStringList>("nomi");
    QTest::addColumn<Scatola>("scatolaCubo");
    QTest::addColumn<Scatola>("scatolaGrande");
    QTest::newRow("due solidi, STEP") << Forma::Solidi << "solidi.step" << QStringList{{}, {}}
                                      << Scatola{0, 0, 0, 10, 10, 10} << Scatola{500, 0, 0, 600, 200, 100};
    QTest::newRow("due solidi, BREP") << Forma::Solidi << "solidi.brep" << QStringList{{}, {}}
                                      << Scatola{0, 0, 0, 10, 10, 10} << Scatola{500, 0, 0, 600, 200, 100};
    // An assembly's components placed as it places them, named after their products.
    QTest::newRow("assieme STEP") << Forma::Assieme << "assieme.step"
                                  << QStringList{QStringLiteral("Cubo"), QStringLiteral("Scatola")}
                                  << Scatola{300, 0, 0, 310, 10, 10} << Scatola{0, 0, 0, 100, 200, 100};
}

void TestAutomazioneFile::solidi() {
    QFETCH(Forma, forma);
    QFETCH(QString, nome);
    QFETCH(QStringList, nomi);
    QFETCH(Scatola, scatolaCubo);
    QFETCH(Scatola, scatolaGrande);
    const QString file = scrivi(forma, Unita::Mm, nome);
    QVERIFY(!file.isEmpty());
    const auto circa = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
    // Volume and surface (60 %) per choice: all together, the cube, the box.
    const QStringList volumi{"2.001", "0.001", "2"};
    const QStringList superfici{"6.036", "0.036", "6"};
    for (qint32 scelto = 0; scelto <= 2; ++scelto) {
        cad::AutomazioneFile cad(file, Lettore);
        FintiMessaggi messaggi;
        SceltaFissa scelta;
        scelta.risposta = scelto;
        const auto v = LeggiVolume(cad, messaggi, scelta);
        const auto s = LeggiSuperficie(cad, messaggi, scelta);
        QVERIFY(v && s);
        QCOMPARE(Numeri::mostra(*v), std::optional(volumi[scelto]));
        QCOMPARE(Numeri::mostra(*s), std::optional(superfici[scelto]));
        // Asked once for the press, not once per reading.
        QCOMPARE(scelta.chieste, 1);
        QCOMPARE(scelta.offerti.size(), size_t(2));
        const cad::Solido& cubo = scelta.offerti[0];
        const cad::Solido& grande = scelta.offerti[1];
        QCOMPARE(cubo.nome, nomi[0]);
        QCOMPARE(grande.nome, nomi[1]);
        QVERIFY(circa(cubo.volume, 1e-6) && circa(grande.volume, 2e-3));
        QVERIFY(circa(cubo.area, 6e-4) && circa(grande.area, 0.1));
        for (size_t k = 0; k < 6; ++k) {
            QVERIFY2(circa(cubo.scatola[k], scatolaCubo[k]), qPrintable(QString::number(cubo.scatola[k])));
            QVERIFY2(circa(grande.scatola[k], scatolaGrande[k]), qPrintable(QString::number(grande.scatola[k])));
        }
    }
    // "Annulla": nothing to write, nothing told.
    cad::AutomazioneFile cad(file, Lettore);
    FintiMessaggi messaggi;
    SceltaFissa scelta;
    QCOMPARE(LeggiVolume(cad, messaggi, scelta), std::nullopt);
    QCOMPARE(LeggiSuperficie(cad, messaggi, scelta), std::nullopt);
    QCOMPARE(scelta.chieste, 1);
    QCOMPARE(messaggi.testi(), QStringList{});
}

// A closed solid turned inside out reads its real volume; an open one that measures negative
// cannot be turned back and is refused with the reason. One solid: nobody is asked.
void TestAutomazioneFile::rovesciati_data() {
    QTest::addColumn<Forma>("forma");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("superficie");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("BREP rovesciato") << Forma::Rovesciato << "rovesciato.brep" << "2" << "6" << "";
    QTest::newRow("STEP rovesciato") << Forma::Rovesciato << "rovesciato.step" << "2" << "6" << "";
    QTest::newRow("BREP rovesciato e aperto")
        << Forma::RovesciatoAperto << "aperto.brep" << "" << ""
        << "Impossibile leggere il file aperto.brep: il solido 1 è rovesciato e non è chiuso, quindi non si "
           "può raddrizzare !";
}

void TestAutomazioneFile::rovesciati() {
    QFETCH(Forma, forma);
    QFETCH(QString, nome);
    QFETCH(QString, volume);
    QFETCH(QString, superficie);
    QFETCH(QString, motivo);
    const QString file = scrivi(forma, Unita::Mm, nome);
    QVERIFY(!file.isEmpty());
    cad::AutomazioneFile cad(file, Lettore);
    FintiMessaggi messaggi;
    SceltaFissa scelta;
    const auto v = LeggiVolume(cad, messaggi, scelta);
    const auto s = LeggiSuperficie(cad, messaggi, scelta);
    QCOMPARE(scelta.chieste, 0);
    if (motivo.isEmpty()) {
        QVERIFY2(cad.errore().isEmpty(), qPrintable(cad.errore()));
        QCOMPARE(Numeri::mostra(v.value_or(-1)), std::optional(volume));
        QCOMPARE(Numeri::mostra(s.value_or(-1)), std::optional(superficie));
        // The sheet's own readings too.
        QCOMPARE(Numeri::mostra(LeggiVolume(cad, messaggi)), std::optional(volume));
        QCOMPARE(messaggi.testi(), QStringList{});
    } else {
        QCOMPARE(messaggi.testi(), QStringList{motivo});
    }
}

// Under a memory limit too small for the file the reader stops, and says so; the same limit
// reads a small part, so it is the file's size that exceeds it.
void TestAutomazioneFile::limiteDiMemoria() {
#ifdef OFFERTIX_SANITIZZATO
    QSKIP("in una build con i sanitizer il lettore non ha limite di memoria: la loro memoria ombra lo supererebbe subito");
#endif
    const QString molti = scrivi(Forma::Molti, Unita::Mm, QStringLiteral("molti.step"));
    const QString scatola = scrivi(Forma::Scatola, Unita::Mm, QStringLiteral("scatola.step"));
    QVERIFY(!molti.isEmpty() && !scatola.isEmpty());
    constexpr quint64 Limite = quint64(100) << 20;
    {
        cad::AutomazioneFile cad(scatola, Lettore, std::nullopt, Limite);
        FintiMessaggi messaggi;
        messaggi.permettiAvvisi(false);
        QCOMPARE(LeggiVolume(cad, messaggi), 2.0);
    }
    cad::AutomazioneFile cad(molti, Lettore, std::nullopt, Limite);
    FintiMessaggi messaggi;
    QCOMPARE(LeggiVolume(cad, messaggi), 0.0);
    QCOMPARE(messaggi.testi(),
             QStringList{QStringLiteral("Impossibile leggere il file molti.step: la lettura ha superato il limite "
                                        "di memoria di 100 MB (metà della memoria del computer) !")});
    // Without the limit the same file reads: 400 blocks of 125,000 mm3 less a 30 mm cube
    // pocket open at the top (27,000 mm3).
    cad::AutomazioneFile libero(molti, Lettore);
    messaggi.permettiAvvisi(false);
    SceltaFissa tutti;
    tutti.risposta = 0;
    const auto v = LeggiVolume(libero, messaggi, tutti);
    QVERIFY(v);
    QVERIFY2(std::abs(*v - 400 * 0.098) < 1e-9, qPrintable(QString::number(*v, 'g', 17)));
    QCOMPARE(tutti.offerti.size(), size_t(400));
    QVERIFY(cad::AutomazioneFile::memoriaPredefinita() > Limite);
}

// "Annulla" during a reading that would never end (a BREP on which Open CASCADE loops): the
// reader is gone at once, nothing is read and nothing is told.
void TestAutomazioneFile::annullata() {
    const QString intero = scrivi(Forma::Tasca, Unita::Mm, QStringLiteral("intero.brep"));
    QVERIFY(!intero.isEmpty());
    QFile f(intero);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString file = m_cartella->filePath(QStringLiteral("pezzo.brep"));
    QFile troncato(file);
    QVERIFY(troncato.open(QIODevice::WriteOnly));
    troncato.write(f.read(f.size() / 2));
    troncato.close();

    QCOMPARE(lettoriVivi(), 0);
    cad::AutomazioneFile cad(file, Lettore, std::chrono::seconds(60));
    AnnullaDopo avanzamento(300);
    cad.impostaAvanzamento(&avanzamento);
    FintiMessaggi messaggi;
    SceltaFissa scelta;
    QElapsedTimer tempo;
    tempo.start();
    QCOMPARE(LeggiVolume(cad, messaggi, scelta), std::nullopt);
    QVERIFY2(tempo.elapsed() < 10000, qPrintable(QString::number(tempo.elapsed())));
    QCOMPARE(lettoriVivi(), 0);
    QVERIFY(cad.annullata());
    // The press's second reading neither reads again nor tells anything.
    QCOMPARE(LeggiSuperficie(cad, messaggi, scelta), std::nullopt);
    QCOMPARE(avanzamento.iniziate, 1);
    QCOMPARE(avanzamento.finite, 1);
    QCOMPARE(messaggi.testi(), QStringList{});
}

void TestAutomazioneFile::limitePer_data() {
    QTest::addColumn<qint64>("byte");
    QTest::addColumn<qint64>("secondi");
    QTest::newRow("vuoto") << qint64(0) << qint64(120);
    QTest::newRow("100 MB") << (qint64(100) << 20) << qint64(220);
    // A 1 GB STEP reads in about three minutes: the limit stops at a quarter of an hour.
    QTest::newRow("1 GB") << (qint64(1) << 30) << qint64(900);
    QTest::newRow("2 GB") << (qint64(2) << 30) << qint64(900);
}

void TestAutomazioneFile::limitePer() {
    QFETCH(qint64, byte);
    QFETCH(qint64, secondi);
    QCOMPARE(std::chrono::duration_cast<std::chrono::seconds>(cad::AutomazioneFile::limitePer(byte)).count(),
             secondi);
}

QTEST_MAIN(TestAutomazioneFile)
#include "test_automazionefile.moc"
