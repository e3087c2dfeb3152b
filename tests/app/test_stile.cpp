// The program's style draws as the platform's own: the menu bar's overflow arrow, made only
// when first drawn, has the base style's pixels at every size and in every mode, the other
// icons are the base style's, and a main window's menu bar under it still shows the arrow
// when the bar is too narrow.

#include "app/stile.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace offertix;

class TestStile : public QObject {
    Q_OBJECT
private slots:
    void stessiPixel_data();
    void stessiPixel();
    void frecciaDellaBarra();
};

void TestStile::stessiPixel_data() {
    QTest::addColumn<int>("quale");
    QTest::addColumn<int>("lato");
    QTest::addColumn<int>("modo");
    for (const int quale : {int(QStyle::SP_ToolBarHorizontalExtensionButton),
                            int(QStyle::SP_ToolBarVerticalExtensionButton), int(QStyle::SP_DialogOkButton),
                            int(QStyle::SP_MessageBoxWarning)})
        for (const int lato : {8, 16, 32})
            for (const int modo : {int(QIcon::Normal), int(QIcon::Disabled)})
                QTest::addRow("pixmap %d, %d px, modo %d", quale, lato, modo) << quale << lato << modo;
}

void TestStile::stessiPixel() {
    QFETCH(int, quale);
    QFETCH(int, lato);
    QFETCH(int, modo);
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(base);
    StileOffertix* stile = new StileOffertix; // its base is a Fusion of its own
    const std::unique_ptr<QStyle> proprio(stile);
    QVERIFY(stile->baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0);
    const auto sp = QStyle::StandardPixmap(quale);
    const QIcon atteso = base->standardIcon(sp);
    const QIcon icona = stile->standardIcon(sp);
    QVERIFY(!atteso.isNull());
    QVERIFY(!icona.isNull());
    const QSize misura(lato, lato);
    QCOMPARE(icona.actualSize(misura, QIcon::Mode(modo)), atteso.actualSize(misura, QIcon::Mode(modo)));
    QCOMPARE(icona.availableSizes(QIcon::Mode(modo)), atteso.availableSizes(QIcon::Mode(modo)));
    const QImage visto = icona.pixmap(misura, QIcon::Mode(modo)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage voluto =
        atteso.pixmap(misura, QIcon::Mode(modo)).toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!voluto.isNull());
    QCOMPARE(visto, voluto);
}

// A menu bar too narrow for its menus shows the overflow button with the arrow drawn.
void TestStile::frecciaDellaBarra() {
    QApplication::setStyle(new StileOffertix);
    QMainWindow finestra;
    for (int i = 0; i < 12; ++i)
        finestra.menuBar()->addMenu(QStringLiteral("Menù numero %1").arg(i));
    finestra.resize(200, 120);
    finestra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
    QToolButton* freccia = nullptr;
    for (QToolButton* b : finestra.menuBar()->findChildren<QToolButton*>())
        if (b->isVisible())
            freccia = b;
    QVERIFY(freccia);
    const QImage disegnata = freccia->icon().pixmap(freccia->iconSize()).toImage();
    QVERIFY(!disegnata.isNull());
    // Not blank: some pixel is opaque.
    bool visibile = false;
    for (int y = 0; y < disegnata.height() && !visibile; ++y)
        for (int x = 0; x < disegnata.width() && !visibile; ++x)
            visibile = qAlpha(disegnata.pixel(x, y)) > 0;
    QVERIFY(visibile);
}

QTEST_MAIN(TestStile)
#include "test_stile.moc"
