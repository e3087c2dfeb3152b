// The windows a part file's reading shows, on a button that reads as the machining sheet's
// do: the choice among several solids ("dlgSceltaSolido"), driven by the keys, and the
// progress window ("dlgLetturaParte") whose "Annulla" is pressed with the mouse while the
// rest of the program's input is held back. Real part files, the real offertix-parte.

#include "cad/letturecad.h"
#include "cad/selettore.h"
#include "core/numeri.h"
#include "sheets/letturadafile.h"
#include "sheets/sceltasolido.h"
#include "tests/cad/partiprova.h"
#include "tests/support/fintimessaggi.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <unistd.h>

using namespace offertix;

namespace {

class Spento : public cad::Automazione {
public:
    QString applicazione() const override { return QStringLiteral("FreeCAD"); }
    std::optional<cad::Oggetto> collega() override { return std::nullopt; }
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

bool lascia(QWidget* w, const QString& file) {
    QMimeData dati;
    dati.setUrls({QUrl::fromLocalFile(file)});
    const QPointF dove(w->width() / 2.0, w->height() / 2.0);
    QDragEnterEvent entra(dove.toPoint(), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &entra);
    QDropEvent lascia(dove, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &lascia);
    return lascia.isAccepted();
}

int lettoriVivi() {
    int n = 0;
    const QByteArray mio = QByteArray::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray testo = stat.readAll();
        if (testo.contains("(offertix-parte)") && testo.mid(testo.lastIndexOf(')') + 2).split(' ').value(1) == mio)
            ++n;
    }
    return n;
}

} // namespace

class TestSceltaSolido : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scelta_data();
    void scelta();
    void unSoloSolido();
    void annullaLaLettura();

private:
    QString parte(prova::Forma forma, const QString& nome) {
        const QString p = m_cartella->filePath(nome);
        return prova::scriviParte(forma, prova::Unita::Mm, QFile::encodeName(p).toStdString()) ? p : QString();
    }

    std::unique_ptr<QTemporaryDir> m_cartella;
    Spento m_spento;
    std::unique_ptr<cad::Selettore> m_cad;
    FintiMessaggi m_messaggi;
    std::unique_ptr<QWidget> m_foglio;
    QPushButton* m_pulsante = nullptr;
    QLineEdit* m_volume = nullptr;
    QLineEdit* m_superficie = nullptr;
    int m_letture = 0;
};

void TestSceltaSolido::init() {
    QLocale::setDefault(QLocale::c());
    m_cartella = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cartella->isValid());
    m_cad = std::make_unique<cad::Selettore>(m_spento, QStringLiteral(OFFERTIX_PARTE));
    m_foglio = std::make_unique<QWidget>();
    m_pulsante = new QPushButton(QStringLiteral("Acquisisci"), m_foglio.get());
    m_volume = new QLineEdit(QStringLiteral("5"), m_foglio.get());
    m_superficie = new QLineEdit(QStringLiteral("5"), m_foglio.get());
    m_letture = 0;
    // What the machining sheet's "Acquisisci" of the machined part does: a volume, then a
    // surface of the same solid; a reading that gives nothing leaves the fields.
    connect(m_pulsante, &QPushButton::clicked, m_foglio.get(), [this] {
        SceltaSolido scelta(m_foglio.get());
        const auto v = LeggiVolume(*m_cad, m_messaggi, scelta);
        if (!v)
            return;
        m_volume->setText(*Numeri::mostra(*v));
        m_superficie->setText(*Numeri::mostra(LeggiSuperficie(*m_cad, m_messaggi, scelta).value_or(0)));
        ++m_letture;
    });
    LetturaDaFile::installa(m_pulsante, *m_cad);
    m_foglio->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_foglio.get()));
}

void TestSceltaSolido::cleanup() {
    m_foglio.reset();
    m_cad.reset();
    QCOMPARE(m_messaggi.testi(), QStringList{});
}

// The lines the user sees, figures by hand from the fixture (a 10 mm cube; the 100 x 200 x
// 100 box at x 500): Enter takes the line the arrows moved to, Escape none.
void TestSceltaSolido::scelta_data() {
    QTest::addColumn<int>("giu");      // presses of the down arrow
    QTest::addColumn<int>("tasto");    // then this key
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("superficie");
    QTest::newRow("tutti insieme") << 0 << int(Qt::Key_Return) << "2.001"
                                   << "6.036";
    QTest::newRow("il cubo") << 1 << int(Qt::Key_Return) << "0.001"
                             << "0.036";
    QTest::newRow("la scatola, con Invio del tastierino") << 2 << int(Qt::Key_Enter) << "2"
                                                          << "6";
    QTest::newRow("Esc") << 1 << int(Qt::Key_Escape) << "5"
                         << "5";
}

void TestSceltaSolido::scelta() {
    QFETCH(int, giu);
    QFETCH(int, tasto);
    QFETCH(QString, volume);
    QFETCH(QString, superficie);
    const QString file = parte(prova::Forma::Solidi, QStringLiteral("solidi.step"));
    QVERIFY(!file.isEmpty());
    QList<QStringList> righe;
    QString titolo, testoOk, testoAnnulla;
    int finestre = 0;
    QTimer cerca;
    connect(&cerca, &QTimer::timeout, this, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QLatin1String("dlgSceltaSolido") || !d->isVisible())
            return;
        ++finestre;
        auto* elenco = d->findChild<QTreeWidget*>(QStringLiteral("lstSolidi"));
        QVERIFY(elenco);
        titolo = d->windowTitle();
        testoOk = d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->text();
        testoAnnulla = d->findChild<QPushButton*>(QStringLiteral("cmdAnnulla"))->text();
        for (int i = 0; i < elenco->topLevelItemCount(); ++i) {
            QStringList r;
            for (int c = 0; c < elenco->columnCount(); ++c)
                r << elenco->topLevelItem(i)->text(c);
            righe << r;
        }
        for (int i = 0; i < giu; ++i)
            QTest::keyClick(elenco, Qt::Key_Down);
        QTest::keyClick(elenco, Qt::Key(tasto));
    });
    cerca.start(20);
    QVERIFY(lascia(m_pulsante, file));
    QTRY_VERIFY_WITH_TIMEOUT(finestre == 1 && !QApplication::activeModalWidget(), 20000);
    QTest::qWait(50);
    cerca.stop();
    QCOMPARE(finestre, 1); // once for both readings of the press
    QCOMPARE(titolo, QStringLiteral("Scelta del solido"));
    QCOMPARE(testoOk, QStringLiteral("OK"));
    QCOMPARE(testoAnnulla, QStringLiteral("Annulla"));
    const QList<QStringList> attese{
        {"Tutti insieme", "2.001", "10.06", "600 × 200 × 100 da (0; 0; 0)"},
        {"Solido 1", "0.001", "0.06", "10 × 10 × 10 da (0; 0; 0)"},
        {"Solido 2", "2", "10", "100 × 200 × 100 da (500; 0; 0)"},
    };
    QCOMPARE(righe, attese);
    QCOMPARE(m_volume->text(), volume);
    QCOMPARE(m_superficie->text(), superficie);
}

// One solid: no window, read as before.
void TestSceltaSolido::unSoloSolido() {
    const QString file = parte(prova::Forma::Scatola, QStringLiteral("scatola.step"));
    bool finestra = false;
    QTimer cerca;
    connect(&cerca, &QTimer::timeout, this, [&] {
        if (auto* d = QApplication::activeModalWidget()) {
            finestra = true;
            d->close();
        }
    });
    cerca.start(10);
    QVERIFY(lascia(m_pulsante, file));
    QTRY_COMPARE_WITH_TIMEOUT(m_letture, 1, 20000);
    QVERIFY(!finestra);
    QCOMPARE(m_volume->text(), QStringLiteral("2"));
    QCOMPARE(m_superficie->text(), QStringLiteral("6"));
}

// A reading that would never end (Open CASCADE loops on this truncated BREP): the progress
// window shows, its "Annulla" clicked with the mouse ends the reader at once, and nothing
// changes.
void TestSceltaSolido::annullaLaLettura() {
    const QString intero = parte(prova::Forma::Tasca, QStringLiteral("intero.brep"));
    QFile f(intero);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString file = m_cartella->filePath(QStringLiteral("pezzo.brep"));
    QFile troncato(file);
    QVERIFY(troncato.open(QIODevice::WriteOnly));
    troncato.write(f.read(f.size() / 2));
    troncato.close();
    QCOMPARE(lettoriVivi(), 0);

    QString titolo, testo, pulsante;
    bool cliccato = false;
    bool lettoreVivo = false;
    QTimer cerca;
    connect(&cerca, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("dlgLetturaParte") || !w->isVisible() || cliccato)
                continue;
            titolo = w->windowTitle();
            testo = w->findChild<QLabel*>(QStringLiteral("lblLetturaParte"))->text();
            auto* annulla = w->findChild<QPushButton*>(QStringLiteral("cmdAnnulla"));
            pulsante = annulla->text();
            lettoreVivo = lettoriVivi() == 1;
            // A typed key elsewhere is held back meanwhile; the click on the window goes through.
            QTest::keyClicks(m_volume, QStringLiteral("77"));
            QTest::mouseClick(annulla, Qt::LeftButton);
            cliccato = true;
        }
    });
    cerca.start(50);
    QVERIFY(lascia(m_pulsante, file));
    QTRY_VERIFY_WITH_TIMEOUT(cliccato, 20000);
    // Gone at once, long before the reading's own limit.
    QTRY_COMPARE_WITH_TIMEOUT(lettoriVivi(), 0, 3000);
    QTest::qWait(100);
    cerca.stop();
    QVERIFY(lettoreVivo);
    QCOMPARE(titolo, QStringLiteral("Lettura del file"));
    QVERIFY2(testo.startsWith(QLatin1String("Lettura di pezzo.brep in corso")), qPrintable(testo));
    QCOMPARE(pulsante, QStringLiteral("Annulla"));
    QCOMPARE(m_volume->text(), QStringLiteral("5"));
    QCOMPARE(m_superficie->text(), QStringLiteral("5"));
    QCOMPARE(m_letture, 0);
    // The window has gone with the reading, and the button works again.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != QLatin1String("dlgLetturaParte") || !w->isVisible());
    QVERIFY(m_pulsante->isEnabled());
}

QTEST_MAIN(TestSceltaSolido)
#include "test_sceltasolido.moc"
