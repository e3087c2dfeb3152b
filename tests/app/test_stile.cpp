// The program's style draws as the platform's own: the menu bar's overflow arrow, made only
// when first drawn, has the base style's pixels at every size and in every mode, the other
// icons are the base style's, and a main window's menu bar under it still shows the arrow
// when the bar is too narrow. A group box's frame is drawn with Fusion's own picture, read
// without loading any of Qt's image plugins.

#include "app/stile.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QPixmapCache>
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
    // First: the cases after it load image plugins through Fusion's icons.
    void corniceSenzaPlugin();
    void stessiPixel_data();
    void stessiPixel();
    void frecciaDellaBarra();
};

namespace {

bool pluginImmaginiCaricati() {
    QFile mappe(QStringLiteral("/proc/self/maps"));
    return mappe.open(QIODevice::ReadOnly) && mappe.readAll().contains("/imageformats/");
}

QImage disegna(QWidget& w) {
    QImage immagine(w.size(), QImage::Format_ARGB32);
    immagine.fill(Qt::white);
    w.render(&immagine);
    return immagine;
}

} // namespace

void TestStile::corniceSenzaPlugin() {
#ifndef Q_OS_LINUX
    QSKIP("the loaded plugins are read from /proc/self/maps");
#endif
    QVERIFY2(!pluginImmaginiCaricati(), "plugin d'immagine caricati prima del caso");
    auto* stile = new StileOffertix;
    QApplication::setStyle(stile);
    QVERIFY(stile->baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0);
    QGroupBox titolata(QStringLiteral("Dati"));
    QGroupBox senza;
    for (QGroupBox* g : {&titolata, &senza})
        g->resize(160, 90);
    const QImage conTitolo = disegna(titolata), senzaTitolo = disegna(senza);
    QVERIFY2(!pluginImmaginiCaricati(), "la cornice ha caricato i plugin d'immagine");

    // Fusion alone, reading its picture itself, draws the same pixels.
    QPixmapCache::clear();
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (QGroupBox* g : {&titolata, &senza})
        g->setStyle(fusion.get());
    QCOMPARE(conTitolo, disegna(titolata));
    QCOMPARE(senzaTitolo, disegna(senza));
    // And the frame is there: some pixels differ from the box's background.
    bool cornice = false;
    for (int x = 0; x < 4; ++x)
        cornice = cornice || senzaTitolo.pixel(x, 45) != senzaTitolo.pixel(80, 45);
    QVERIFY(cornice);
}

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
