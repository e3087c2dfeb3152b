// The wait of a CAD reading: no time limit of its own, the windows keep painting, and a
// window cannot be closed under it; what the user types or clicks meanwhile is dropped.

#include "cad/attesa.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRasterWindow>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace offertix::cad;

namespace {

// A window that ends the wait from its paint event: the wait returns only if it painted.
class FinestraCheDipinge : public QRasterWindow {
public:
    explicit FinestraCheDipinge(Attesa& attesa) : m_attesa(attesa) {}
    int dipinture = 0;
    bool armata = false; // the earlier paintings of the first show do not end the wait

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(0, 0, width(), height()), Qt::white);
        ++dipinture;
        if (armata)
            m_attesa.termina();
    }

private:
    Attesa& m_attesa;
};

} // namespace

class TestAttesa : public QObject {
    Q_OBJECT

private slots:
    void terminataPrimaNonAspetta();
    void finisceSoloQuandoTerminata();
    void leFinestreContinuanoADipingere();
    void nessunaFinestraSiChiude();
    void ingressoScartatoNonRipetuto();
};

void TestAttesa::terminataPrimaNonAspetta() {
    Attesa attesa;
    attesa.termina();
    attesa.attendi(); // returns at once, or the test hangs
    bool eseguito = false;
    QTimer::singleShot(0, &attesa, [&] {
        eseguito = true;
        attesa.termina();
    });
    // The earlier termina() is spent: this one waits for the timer.
    attesa.attendi();
    QVERIFY(eseguito);
}

void TestAttesa::finisceSoloQuandoTerminata() {
    Attesa attesa;
    int giri = 0;
    QTimer battito;
    QObject::connect(&battito, &QTimer::timeout, &attesa, [&] {
        if (++giri == 5)
            attesa.termina();
    });
    battito.start(1);
    attesa.attendi();
    QCOMPARE(giri, 5);
}

void TestAttesa::leFinestreContinuanoADipingere() {
    Attesa attesa;
    FinestraCheDipinge finestra(attesa);
    finestra.resize(100, 100);
    finestra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
    const int prima = finestra.dipinture;
    QTimer::singleShot(0, &finestra, [&] {
        finestra.armata = true;
        finestra.requestUpdate();
    });
    attesa.attendi();
    QVERIFY(finestra.dipinture > prima);
}

void TestAttesa::nessunaFinestraSiChiude() {
    Attesa attesa;
    QWidget finestra;
    finestra.resize(100, 100);
    finestra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
    bool chiusa = true;
    QTimer::singleShot(0, &attesa, [&] {
        chiusa = finestra.close();
        attesa.termina();
    });
    attesa.attendi();
    QVERIFY(!chiusa);
    QVERIFY(finestra.isVisible());
    // Once the reading is over the window closes as usual.
    QVERIFY(finestra.close());
    QVERIFY(!finestra.isVisible());
}

// Keys and clicks given during the wait, sent at once or queued, never arrive: not during the
// wait and not after it. Afterwards input reaches the window as usual.
void TestAttesa::ingressoScartatoNonRipetuto() {
    Attesa attesa;
    QWidget finestra;
    finestra.resize(200, 100);
    auto* campo = new QLineEdit(&finestra);
    campo->setGeometry(0, 0, 100, 30);
    auto* annulla = new QPushButton(QStringLiteral("&Annulla"), &finestra);
    annulla->setGeometry(0, 50, 100, 30);
    int premuto = 0;
    QObject::connect(annulla, &QPushButton::clicked, [&] { ++premuto; });
    finestra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
    campo->setFocus();

    QTimer::singleShot(0, &attesa, [&] {
        QTest::keyClicks(campo, QStringLiteral("55"));
        QTest::mouseClick(annulla, Qt::LeftButton);
        QCoreApplication::postEvent(
            campo, new QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5")));
        QCoreApplication::postEvent(
            campo, new QKeyEvent(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5")));
        // The queued ones are handled while the wait still runs.
        QTimer::singleShot(20, &attesa, [&] { attesa.termina(); });
    });
    attesa.attendi();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(campo->text(), QString());
    QCOMPARE(premuto, 0);

    QTest::keyClicks(campo, QStringLiteral("7"));
    QTest::mouseClick(annulla, Qt::LeftButton);
    QCOMPARE(campo->text(), QStringLiteral("7"));
    QCOMPARE(premuto, 1);
}

QTEST_MAIN(TestAttesa)
#include "test_attesa.moc"
