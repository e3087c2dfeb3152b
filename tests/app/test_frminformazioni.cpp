// "Informazioni su Offertix": the item after the seed's ones in "&File", and the window it
// opens with the version, the register's place and the licence.

#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"
#include "app/frminformazioni.h"
#include "app/frmmain.h"
#include "app/icona.h"
#include "app/rigacomando.h"
#include "core/statopreventivo.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace offertix;

class TestFrmInformazioni : public QObject {
    Q_OBJECT

private slots:
    void vocePoiDiEsci();
    void finestra();
    void icona();
};

void TestFrmInformazioni::vocePoiDiEsci() {
    ArchivioTemporaneo db{0};
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    int aperte = 0;
    QWidget* genitore = nullptr;
    FinestreMain finestre;
    finestre.informazioni = [&](QWidget* principale) {
        ++aperte;
        genitore = principale;
    };
    frmMain principale(db.archivio(), stato, messaggi, finestre);

    auto* file = principale.findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(file);
    QStringList nomi, testi;
    for (QAction* a : file->actions()) {
        nomi << a->objectName();
        testi << a->text();
    }
    QCOMPARE(nomi.first(), QStringLiteral("Esci"));
    QCOMPARE(nomi.indexOf(QStringLiteral("Informazioni")), nomi.size() - 1);
    QCOMPARE(testi.last(), QStringLiteral("&Informazioni su Offertix"));

    principale.findChild<QAction*>(QStringLiteral("Informazioni"))->trigger();
    QCOMPARE(aperte, 1);
    QCOMPARE(genitore, &principale);
    // It leaves the register and the current model alone, and asks nothing.
    QCOMPARE(stato.CodiceModello, 0);
    QVERIFY(messaggi.testi().isEmpty());
}

void TestFrmInformazioni::finestra() {
    const QString percorso = QStringLiteral("/home/stima/.local/share/Offertix/Offertix.mdb");
    frmInformazioni finestra(percorso);
    QCOMPARE(finestra.objectName(), QStringLiteral("frmInformazioni"));
    QCOMPARE(finestra.windowTitle(), QStringLiteral("Informazioni su Offertix"));
    QCOMPARE(finestra.findChild<QLabel*>(QStringLiteral("lblVersione"))->text(), RigaComando::versione());
    QVERIFY(finestra.findChild<QLabel*>(QStringLiteral("lblArchivio"))->text().contains(percorso));
    QVERIFY(finestra.findChild<QLabel*>(QStringLiteral("lblLicenza"))
                ->text()
                .contains(QLatin1String("GPL-3.0-or-later")));
    QVERIFY(!finestra.findChild<QLabel*>(QStringLiteral("lblIcona"))->pixmap().isNull());

    finestra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
    finestra.findChild<QPushButton*>(QStringLiteral("cmdChiudi"))->click();
    QVERIFY(!finestra.isVisible());
    QCOMPARE(finestra.result(), int(QDialog::Accepted));
}

void TestFrmInformazioni::icona() {
    // Every drawn size is in the program, each at its own size (no scaled picture).
    const QIcon icona = Icona::programma();
    const QList<QSize> lati = icona.availableSizes();
    for (int lato : {16, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(lati.contains(QSize(lato, lato)), qPrintable(QString::number(lato)));
        QCOMPARE(icona.pixmap(lato).size(), QSize(lato, lato));
    }
}

QTEST_MAIN(TestFrmInformazioni)
#include "test_frminformazioni.moc"
