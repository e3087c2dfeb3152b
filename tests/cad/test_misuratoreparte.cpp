// A quick quote's measures of a moulded part, through the real MisuratoreParte and the real
// offertix-parte, on parts Open CASCADE writes at test time; every expected figure is worked
// out by hand from the part's dimensions.

#include "cad/automazionefile.h"
#include "cad/avanzamento.h"
#include "cad/misuratoreparte.h"
#include "core/sanitizzato.h"
#include "tests/cad/partiprova.h"
#include "tests/cad/partirapide.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <numbers>
#include <unistd.h>

using namespace offertix;
using prova::Forma;
using prova::Stampata;
using prova::Unita;

namespace {

const QString Lettore = QStringLiteral(OFFERTIX_PARTE);
constexpr double Pi = std::numbers::pi;
constexpr double Auto = std::numeric_limits<double>::quiet_NaN();

// "Annulla" pressed a while after the reading starts.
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
    const QByteArray mio = QByteArray::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray testo = stat.readAll();
        const QList<QByteArray> campi = testo.mid(testo.lastIndexOf(')') + 2).split(' ');
        if (campi.value(1) == mio && testo.contains("(offertix-parte)"))
            ++n;
    }
    return n;
}

using Lato = QList<double>; // height, volume, own area, footprint, footprint

bool vicino(double x, double atteso) {
    return std::abs(x - atteso) <= 1e-6 * std::max(1.0, std::abs(atteso));
}

QString testo(const cad::LatoParte& l) {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(l.altezzaMm, 0, 'g', 17)
        .arg(l.volumeMm3, 0, 'g', 17)
        .arg(l.areaMm2, 0, 'g', 17)
        .arg(l.ingombroMm[0], 0, 'g', 17)
        .arg(l.ingombroMm[1], 0, 'g', 17);
}

bool uguale(const cad::LatoParte& l, const Lato& atteso) {
    return atteso.size() == 5 && vicino(l.altezzaMm, atteso[0]) && vicino(l.volumeMm3, atteso[1]) &&
           vicino(l.areaMm2, atteso[2]) && vicino(l.ingombroMm[0], atteso[3]) && vicino(l.ingombroMm[1], atteso[4]);
}

std::optional<double> piano(double x) {
    return std::isnan(x) ? std::nullopt : std::optional(x);
}

} // namespace

class TestMisuratoreParte : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void misure_data();
    void misure();
    void motivi_data();
    void motivi();
    void annullata();
    void tempoMassimo();
    void limiteDiMemoria();
    void lettoreMancante();
    void rispostaIncompleta_data();
    void rispostaIncompleta();

private:
    QString file(const QString& nome) const { return m_cartella.filePath(nome); }
    // Half of a pocketed box's BREP: Open CASCADE loops on it.
    QString troncato();

    QTemporaryDir m_cartella;
};

void TestMisuratoreParte::initTestCase() {
    QVERIFY(m_cartella.isValid());
    const auto scrivi = [this](auto forma, Unita unita, const char* nome) {
        const QByteArray p = QFile::encodeName(file(QString::fromLatin1(nome)));
        if constexpr (std::is_same_v<decltype(forma), Stampata>)
            return prova::scriviStampata(forma, unita, p.toStdString());
        else
            return prova::scriviParte(forma, unita, p.toStdString());
    };
    QVERIFY(scrivi(Stampata::Scatola, Unita::Mm, "scatola.brep"));
    QVERIFY(scrivi(Stampata::Scatola, Unita::Pollici, "scatola-pollici.step"));
    QVERIFY(scrivi(Stampata::Cilindro, Unita::Mm, "cilindro.brep"));
    QVERIFY(scrivi(Stampata::Flangia, Unita::Mm, "flangia.step"));
    QVERIFY(scrivi(Stampata::Bicono, Unita::Mm, "bicono.step"));
    QVERIFY(scrivi(Stampata::Tronco, Unita::Mm, "tronco.brep"));
    QVERIFY(scrivi(Forma::Solidi, Unita::Mm, "solidi.brep"));
    QVERIFY(scrivi(Forma::Assieme, Unita::Mm, "assieme.step"));
    QVERIFY(scrivi(Forma::Superficie, Unita::Mm, "superficie.step"));
    QFile guasto(file(QStringLiteral("guasto.step")));
    QVERIFY(guasto.open(QIODevice::WriteOnly));
    guasto.write("ISO-10303-21;\nHEADER;\nquesto non è un file STEP\n");
    guasto.close();
    QFile testo(file(QStringLiteral("parte.txt")));
    QVERIFY(testo.open(QIODevice::WriteOnly));
    testo.write("100 200 50\n");
}

QString TestMisuratoreParte::troncato() {
    const QString intero = file(QStringLiteral("intero.brep"));
    if (!prova::scriviParte(Forma::Tasca, Unita::Mm, QFile::encodeName(intero).toStdString()))
        return {};
    QFile f(intero);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString mezzo = file(QStringLiteral("pezzo.brep"));
    QFile t(mezzo);
    if (!t.open(QIODevice::WriteOnly) || t.write(f.read(f.size() / 2)) <= 0)
        return {};
    return mezzo;
}

void TestMisuratoreParte::misure_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("asse");
    QTest::addColumn<double>("piano"); // NaN: at the largest section
    QTest::addColumn<int>("solido");
    QTest::addColumn<double>("diviso");
    QTest::addColumn<int>("solidi");
    QTest::addColumn<int>("misurato");
    QTest::addColumn<bool>("ilPiuGrande");
    QTest::addColumn<QString>("nomeSolido");
    QTest::addColumn<Lato>("matrice");
    QTest::addColumn<Lato>("punzone");

    // A 100 x 200 x 50 box along Z: its section is the same at every height, so it is parted
    // at mid-height; each side has its 100 x 200 face and half of the four walls.
    const Lato meta{25, 500000, 20000 + 2 * (100 + 200) * 25, 100, 200};
    QTest::newRow("scatola, a metà altezza") << "scatola.brep" << 2 << Auto << 0 << 25.0 << 1 << 1 << false
                                             << QString() << meta << meta;
    QTest::newRow("scatola, piano a 10 mm")
        << "scatola.brep" << 2 << 10.0 << 0 << 10.0 << 1 << 1 << false << QString()
        << Lato{40, 800000, 20000 + 600 * 40, 100, 200} << Lato{10, 200000, 20000 + 600 * 10, 100, 200};
    QTest::newRow("scatola, piano a 12,5 mm")
        << "scatola.brep" << 2 << 12.5 << 1 << 12.5 << 1 << 1 << false << QString()
        << Lato{37.5, 750000, 20000 + 600 * 37.5, 100, 200} << Lato{12.5, 250000, 20000 + 600 * 12.5, 100, 200};
    QTest::newRow("scatola STEP in pollici, in mm") << "scatola-pollici.step" << 2 << Auto << 0 << 25.0 << 1 << 1
                                                     << false << QString() << meta << meta;
    // Along X: the 200 x 50 end and half of the other four faces; the footprint is Y by Z.
    const Lato lungoX{50, 500000, 200 * 50 + 2 * 50 * 50 + 2 * 50 * 200, 200, 50};
    QTest::newRow("scatola, apertura lungo X") << "scatola.brep" << 0 << Auto << 0 << 50.0 << 1 << 1 << false
                                               << QString() << lungoX << lungoX;

    // A cylinder of radius 20 and length 100 lying along Z, opened across it: the largest
    // section is through its axis; each side is half the cylinder, with half the curved wall
    // and half of each end disc.
    const Lato mezzoCilindro{20, Pi * 400 * 100 / 2, Pi * 20 * 100 + Pi * 400, 40, 100};
    QTest::newRow("cilindro, apertura lungo X") << "cilindro.brep" << 0 << Auto << 0 << 30.0 << 1 << 1 << false
                                                << QString() << mezzoCilindro << mezzoCilindro;
    QTest::newRow("cilindro, apertura lungo Y") << "cilindro.brep" << 1 << Auto << 0 << 40.0 << 1 << 1 << false
                                                << QString() << mezzoCilindro << mezzoCilindro;
    const Lato lungoAsse{50, Pi * 400 * 50, Pi * 40 * 50 + Pi * 400, 40, 40};
    QTest::newRow("cilindro, apertura lungo il suo asse") << "cilindro.brep" << 2 << Auto << 0 << 50.0 << 1 << 1
                                                          << false << QString() << lungoAsse << lungoAsse;
    QTest::newRow("cilindro, piano dato fuori asse")
        << "cilindro.brep" << 0 << 40.0 << 0 << 40.0 << 1 << 1 << false << QString()
        // The segment beyond x 40: 10 mm from the axis of a radius-20 circle.
        << Lato{10, (400 * (Pi / 3) - 10 * std::sqrt(300.0)) * 100,
                40 * (Pi / 3) * 100 + 2 * (400 * (Pi / 3) - 10 * std::sqrt(300.0)), 2 * std::sqrt(300.0), 100}
        << Lato{30, (400 * Pi - 400 * (Pi / 3) + 10 * std::sqrt(300.0)) * 100,
                40 * (Pi - Pi / 3) * 100 + 2 * (400 * Pi - 400 * (Pi / 3) + 10 * std::sqrt(300.0)), 40, 100};

    // A 200 x 200 x 10 flange under a 50 x 50 x 30 boss: the largest section is the flange's,
    // over its 10 mm, so the plane is at 5, not at the part's mid-height (20).
    QTest::newRow("flangia sotto un rilievo")
        << "flangia.step" << 2 << Auto << 0 << 5.0 << 1 << 1 << false << QString()
        << Lato{35, 200 * 200 * 5 + 50 * 50 * 30, (40000 - 2500) + 4 * 200 * 5 + 4 * 50 * 30 + 2500, 200, 200}
        << Lato{5, 200 * 200 * 5, 40000 + 4 * 200 * 5, 200, 200};
    // On the flange's top: that face lies on the plane and bounds the flange, below it.
    QTest::newRow("flangia, piano sulla sua faccia")
        << "flangia.step" << 2 << 10.0 << 0 << 10.0 << 1 << 1 << false << QString()
        << Lato{30, 50 * 50 * 30, 4 * 50 * 30 + 2500, 50, 50}
        << Lato{10, 200 * 200 * 10, 40000 + 4 * 200 * 10 + (40000 - 2500), 200, 200};

    // Two frusta base to base: the widest section is the edge where their walls meet, at 10;
    // each side a frustum, R 30, r 20, with its wall (pi (R + r) times the slant) and its end.
    QTest::newRow("due tronchi di cono, sezione più grande su uno spigolo")
        << "bicono.step" << 2 << Auto << 0 << 10.0 << 1 << 1 << false << QString()
        << Lato{30, Pi * 30 / 3 * (900 + 600 + 400), Pi * 50 * std::sqrt(1000.0) + Pi * 400, 60, 60}
        << Lato{10, Pi * 10 / 3 * (900 + 600 + 400), Pi * 50 * std::sqrt(200.0) + Pi * 400, 60, 60};

    // A 10 mm cube, then a 100 x 200 x 100 box: the box is the largest.
    const Lato box{50, 1000000, 20000 + 600 * 50, 100, 200};
    QTest::newRow("due solidi, il più grande") << "solidi.brep" << 2 << Auto << 0 << 50.0 << 2 << 2 << true
                                               << QString() << box << box;
    const Lato cubo{5, 500, 100 + 40 * 5, 10, 10};
    QTest::newRow("due solidi, il primo") << "solidi.brep" << 2 << Auto << 1 << 5.0 << 2 << 1 << false << QString()
                                          << cubo << cubo;
    QTest::newRow("due solidi, il secondo a 20 mm")
        << "solidi.brep" << 2 << 20.0 << 2 << 20.0 << 2 << 2 << false << QString()
        << Lato{80, 1600000, 20000 + 600 * 80, 100, 200} << Lato{20, 400000, 20000 + 600 * 20, 100, 200};
    QTest::newRow("assieme, il più grande col suo nome") << "assieme.step" << 2 << Auto << 0 << 50.0 << 2 << 2
                                                         << true << "Scatola" << box << box;
}

void TestMisuratoreParte::misure() {
    QFETCH(QString, nome);
    QFETCH(int, asse);
    QFETCH(double, piano);
    QFETCH(int, solido);
    QFETCH(double, diviso);
    QFETCH(int, solidi);
    QFETCH(int, misurato);
    QFETCH(bool, ilPiuGrande);
    QFETCH(QString, nomeSolido);
    QFETCH(Lato, matrice);
    QFETCH(Lato, punzone);

    cad::MisuratoreParte misuratore(Lettore);
    const cad::SceltaRapida scelta{cad::Asse(asse), ::piano(piano), solido};
    const auto m = misuratore.misura(file(nome), scelta);
    QVERIFY2(m.ok(), qPrintable(m.errore()));
    QCOMPARE(m->apertura, cad::Asse(asse));
    QVERIFY2(std::abs(m->pianoMm - diviso) < 1e-6, qPrintable(QString::number(m->pianoMm, 'g', 17)));
    QCOMPARE(m->pianoAutomatico, std::isnan(piano));
    QCOMPARE(m->solidi, solidi);
    QCOMPARE(m->solido, misurato);
    QCOMPARE(m->ilPiuGrande, ilPiuGrande);
    QCOMPARE(m->nomeSolido, nomeSolido);
    QVERIFY2(uguale(m->matrice, matrice), qPrintable(testo(m->matrice)));
    QVERIFY2(uguale(m->punzone, punzone), qPrintable(testo(m->punzone)));
}

void TestMisuratoreParte::motivi_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<double>("piano");
    QTest::addColumn<int>("solido");
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<bool>("comeLettura"); // a part reading of the file gives the same reason

    QTest::newRow("nessun solido") << "superficie.step" << Auto << 0 << "il file non contiene un solido" << true;
    QTest::newRow("file guasto") << "guasto.step" << Auto << 0 << "non è un file STEP valido, o è incompleto"
                                 << true;
    QTest::newRow("file che non c'è") << "manca.step" << Auto << 0 << "il file non esiste" << true;
    QTest::newRow("non un file di parti")
        << "parte.txt" << Auto << 0 << "formato non riconosciuto (servono STEP, IGES o BREP)" << true;
    QTest::newRow("piano sopra la parte")
        << "scatola.brep" << 60.0 << 0
        << "il piano di divisione a 60 mm è fuori dalla parte, che lungo Z va da 0 a 50 mm" << false;
    QTest::newRow("piano sotto la parte")
        << "scatola.brep" << -0.5 << 0
        << "il piano di divisione a -0,5 mm è fuori dalla parte, che lungo Z va da 0 a 50 mm" << false;
    // On the part's top face: nothing would be left for the die.
    QTest::newRow("piano sulla faccia in cima")
        << "scatola.brep" << 50.0 << 0
        << "il piano di divisione a 50 mm è fuori dalla parte, che lungo Z va da 0 a 50 mm" << false;
    QTest::newRow("sezione più grande alla base")
        << "tronco.brep" << Auto << 0
        << "la sezione più grande della parte è alla sua estremità, a 0 mm lungo Z: un lato resterebbe vuoto, "
           "indicare il piano di divisione"
        << false;
    QTest::newRow("piano dato sopra un tronco di cono")
        << "tronco.brep" << 41.0 << 0
        << "il piano di divisione a 41 mm è fuori dalla parte, che lungo Z va da 0 a 40 mm" << false;
    QTest::newRow("solido che non c'è") << "solidi.brep" << Auto << 3 << "il file contiene 2 solidi, non il solido 3"
                                        << false;
}

void TestMisuratoreParte::motivi() {
    QFETCH(QString, nome);
    QFETCH(double, piano);
    QFETCH(int, solido);
    QFETCH(QString, motivo);
    QFETCH(bool, comeLettura);

    cad::MisuratoreParte misuratore(Lettore);
    const auto m = misuratore.misura(file(nome), {cad::Asse::Z, ::piano(piano), solido});
    QVERIFY(!m.ok());
    QCOMPARE(m.errore(), motivo);
    if (comeLettura) {
        cad::AutomazioneFile lettura(file(nome), Lettore);
        QCOMPARE(lettura.collega(), std::nullopt);
        QCOMPARE(lettura.errore(), motivo);
    }
}

// "Annulla" during a reading that would never end: the reader is gone at once, and the
// answer is an error with no text.
void TestMisuratoreParte::annullata() {
    const QString pezzo = troncato();
    QVERIFY(!pezzo.isEmpty());
    QCOMPARE(lettoriVivi(), 0);
    cad::MisuratoreParte misuratore(Lettore, std::chrono::seconds(60));
    AnnullaDopo avanzamento(300);
    misuratore.impostaAvanzamento(&avanzamento);
    QElapsedTimer tempo;
    tempo.start();
    const auto m = misuratore.misura(pezzo, {});
    QVERIFY2(tempo.elapsed() < 10000, qPrintable(QString::number(tempo.elapsed())));
    QVERIFY(!m.ok());
    QCOMPARE(m.errore(), QString());
    QCOMPARE(lettoriVivi(), 0);
    QCOMPARE(avanzamento.iniziate, 1);
    QCOMPARE(avanzamento.finite, 1);
    // The same reading measures again afterwards.
    const auto scatola = misuratore.misura(file(QStringLiteral("scatola.brep")), {});
    QVERIFY2(scatola.ok(), qPrintable(scatola.errore()));
    QCOMPARE(avanzamento.iniziate, 2);
}

void TestMisuratoreParte::tempoMassimo() {
    const QString pezzo = troncato();
    QVERIFY(!pezzo.isEmpty());
    cad::MisuratoreParte misuratore(Lettore, std::chrono::seconds(1));
    const auto m = misuratore.misura(pezzo, {});
    QVERIFY(!m.ok());
    QCOMPARE(m.errore(), QStringLiteral("la lettura ha superato il tempo massimo di 1 s"));
    QCOMPARE(lettoriVivi(), 0);
}

// Under a memory limit too small for the file the reader stops and says so; the same limit
// measures a small part.
void TestMisuratoreParte::limiteDiMemoria() {
#ifdef OFFERTIX_SANITIZZATO
    QSKIP("in una build con i sanitizer il lettore non ha limite di memoria: la loro memoria ombra lo supererebbe subito");
#endif
    const QString molti = file(QStringLiteral("molti.step"));
    QVERIFY(prova::scriviParte(Forma::Molti, Unita::Mm, QFile::encodeName(molti).toStdString()));
    constexpr quint64 Limite = quint64(100) << 20;
    cad::MisuratoreParte misuratore(Lettore, std::nullopt, Limite);
    // A curved wall, which the search for the largest section triangulates.
    const auto piccola = misuratore.misura(file(QStringLiteral("cilindro.brep")), cad::SceltaRapida{cad::Asse::X, std::nullopt, 0});
    QVERIFY2(piccola.ok(), qPrintable(piccola.errore()));
    const auto m = misuratore.misura(molti, {});
    QVERIFY(!m.ok());
    QCOMPARE(m.errore(), QStringLiteral("la lettura ha superato il limite di memoria di 100 MB (metà della memoria "
                                        "del computer)"));
}

void TestMisuratoreParte::lettoreMancante() {
    cad::MisuratoreParte misuratore(m_cartella.filePath(QStringLiteral("offertix-parte")));
    const auto m = misuratore.misura(file(QStringLiteral("scatola.brep")), {});
    QVERIFY(!m.ok());
    QCOMPARE(m.errore(),
             QStringLiteral("il lettore dei file di parti non si avvia (installare il pacchetto offertix-parte)"));
}

void TestMisuratoreParte::rispostaIncompleta_data() {
    QTest::addColumn<QByteArray>("risposta");
    QTest::addColumn<bool>("letta");
    const QByteArray intera = "offertix-parte rapido 1\nsolidi 2\nsolido 2 1 Pezzo con spazi\npiano Y -1.5 dato\n"
                              "matrice 1 2 3 4 5\npunzone 6 7 8 9 10\nfine\n";
    QTest::newRow("intera") << intera << true;
    QTest::newRow("senza fine") << intera.left(intera.indexOf("fine")) << false;
    QTest::newRow("altra versione") << QByteArray(intera).replace("rapido 1", "rapido 2") << false;
    QTest::newRow("la risposta di una lettura") << QByteArray(intera).replace("rapido 1", "2") << false;
    QTest::newRow("numero con la virgola") << QByteArray(intera).replace("-1.5", "-1,5") << false;
    QTest::newRow("lato incompleto") << QByteArray(intera).replace("punzone 6 7 8 9 10", "punzone 6 7 8 9") << false;
    QTest::newRow("solido oltre i solidi") << QByteArray(intera).replace("solido 2 1", "solido 3 1") << false;
    QTest::newRow("scelta né 0 né 1") << QByteArray(intera).replace("solido 2 1", "solido 2 x") << false;
    QTest::newRow("asse ignoto") << QByteArray(intera).replace("piano Y", "piano W") << false;
}

void TestMisuratoreParte::rispostaIncompleta() {
    QFETCH(QByteArray, risposta);
    QFETCH(bool, letta);
    const auto m = cad::MisuratoreParte::interpreta(risposta.split('\n'));
    QCOMPARE(m.has_value(), letta);
    if (letta) {
        QCOMPARE(m->solidi, 2);
        QCOMPARE(m->solido, 2);
        QVERIFY(m->ilPiuGrande);
        QCOMPARE(m->nomeSolido, QStringLiteral("Pezzo con spazi"));
        QCOMPARE(m->apertura, cad::Asse::Y);
        QCOMPARE(m->pianoMm, -1.5);
        QVERIFY(!m->pianoAutomatico);
        QCOMPARE(m->matrice, (cad::LatoParte{1, 2, 3, {4, 5}}));
        QCOMPARE(m->punzone, (cad::LatoParte{6, 7, 8, {9, 10}}));
    }
}

QTEST_GUILESS_MAIN(TestMisuratoreParte)
#include "test_misuratoreparte.moc"
