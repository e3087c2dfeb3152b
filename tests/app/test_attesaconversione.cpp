// The window of a conversion at start: hidden for a short one, then busy with its button,
// which stops the conversion; gone when it is over.

#include "app/attesaconversione.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

using namespace offertix;

namespace {

QProgressDialog* finestra() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w);
            p && p->objectName() == QLatin1String("frmConversione"))
            return p;
    return nullptr;
}

} // namespace

class TestAttesaConversione : public QObject {
    Q_OBJECT

private slots:
    void breveNonSiVede() {
        AttesaConversione attesa(500);
        QVERIFY(attesa.continua(0));
        QVERIFY(attesa.continua(450));
        QVERIFY(!finestra());
        QVERIFY(attesa.continua(-1));
        QVERIFY(!finestra());
    }

    void lungaSiVedeESiAnnulla() {
        AttesaConversione attesa(500);
        QVERIFY(attesa.continua(600));
        QProgressDialog* p = finestra();
        QVERIFY(p);
        QVERIFY(p->isVisible());
        QCOMPARE(p->labelText(), QStringLiteral("Conversione del database di Microsoft Access in corso…"));
        QCOMPARE(p->windowTitle(), QStringLiteral("Offertix"));
        QCOMPARE(p->windowModality(), Qt::ApplicationModal);
        QCOMPARE(p->maximum(), 0); // busy: the importer does not tell how far it is
        QVERIFY(attesa.continua(650));
        QPushButton* annulla = nullptr;
        for (QPushButton* b : p->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Annulla"))
                annulla = b;
        QVERIFY(annulla);
        annulla->click();
        QVERIFY(!attesa.continua(700));
        QVERIFY(!attesa.continua(750));
        QVERIFY(attesa.continua(-1));
        QVERIFY(!finestra());
    }

    void finitaSiChiude() {
        AttesaConversione attesa(0);
        QVERIFY(attesa.continua(10));
        QVERIFY(finestra() && finestra()->isVisible());
        QVERIFY(attesa.continua(-1));
        QVERIFY(!finestra());
    }
};

QTEST_MAIN(TestAttesaConversione)
#include "test_attesaconversione.moc"
