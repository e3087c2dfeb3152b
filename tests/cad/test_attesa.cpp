// The wait of a CAD reading: no time limit of its own, the windows keep painting, and a
// window cannot be closed under it.

#include "cad/attesa.h"

#include <QPainter>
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

QTEST_MAIN(TestAttesa)
#include "test_attesa.moc"
