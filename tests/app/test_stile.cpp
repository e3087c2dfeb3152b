// The program's style draws as the platform's own: the menu bar's overflow arrow, made only
// when first drawn, has the base style's pixels at every size and in every mode, the other
// icons are the base style's, and a main window's menu bar under it still shows the arrow
// when the bar is too narrow. A group box's frame is drawn with Fusion's own picture, read
// without loading any of Qt's image plugins, and a tall one in bands: the same pixels, and
// none of Qt's pool threads started for it.

#include "app/stile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPixmapCache>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionFrame>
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
    // Before any tall frame drawn by Fusion has started the pool's threads.
    void corniceSenzaFili();
    void corniceAFasce_data();
    void corniceAFasce();
    void stessiPixel_data();
    void stessiPixel();
    void frecciaDellaBarra();
};

namespace {

bool pluginImmaginiCaricati() {
    QFile mappe(QStringLiteral("/proc/self/maps"));
    return mappe.open(QIODevice::ReadOnly) && mappe.readAll().contains("/imageformats/");
}

QImage disegna(QWidget& w, QImage::Format formato = QImage::Format_ARGB32, int rapporto = 1) {
    QImage immagine(w.size() * rapporto, formato);
    immagine.setDevicePixelRatio(rapporto);
    immagine.fill(Qt::white);
    w.render(&immagine);
    return immagine;
}

// The process's threads, as the kernel lists them.
int fili() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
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

void TestStile::corniceAFasce_data() {
    QTest::addColumn<int>("larghezza");
    QTest::addColumn<int>("altezza");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<int>("formato");
    QTest::addColumn<int>("rapporto"); // the device's pixels per point
    // Around the band's height, the painter's threshold, and the main window's box.
    for (const int altezza : {40, 64, 65, 96, 129, 153, 400})
        for (const QString& titolo : {QString(), QStringLiteral("Dati")})
            for (const int formato : {int(QImage::Format_ARGB32_Premultiplied), int(QImage::Format_RGB32)})
                QTest::addRow("657x%d, %s, formato %d", altezza, titolo.isEmpty() ? "senza titolo" : "con titolo",
                              formato)
                    << 657 << altezza << titolo << formato << 1;
    QTest::newRow("stretta e alta") << 30 << 500 << QString() << int(QImage::Format_ARGB32_Premultiplied) << 1;
    for (const int altezza : {33, 65, 153, 400})
        QTest::addRow("657x%d, due pixel per punto", altezza)
            << 657 << altezza << QStringLiteral("Dati") << int(QImage::Format_ARGB32_Premultiplied) << 2;
}

void TestStile::corniceAFasce() {
    QFETCH(int, larghezza);
    QFETCH(int, altezza);
    QFETCH(QString, titolo);
    QFETCH(int, formato);
    QFETCH(int, rapporto);
    StileOffertix stile;
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QGroupBox box(titolo);
    box.resize(larghezza, altezza);
    box.setStyle(&stile);
    const QImage nostra = disegna(box, QImage::Format(formato), rapporto);
    box.setStyle(fusion.get());
    const QImage sua = disegna(box, QImage::Format(formato), rapporto);
    QCOMPARE(nostra, sua);
    // Drawn by a painter already cut to part of the frame, the bands keep to that part.
    QStyleOptionFrame opzione;
    opzione.initFrom(&box);
    opzione.rect = QRect(0, 0, larghezza, altezza);
    QImage parziale(box.size() * rapporto, QImage::Format(formato)), attesa(parziale);
    const QRect parte(larghezza / 4, altezza / 3, larghezza / 2, altezza / 2);
    for (QImage* immagine : {&parziale, &attesa}) {
        immagine->setDevicePixelRatio(rapporto);
        immagine->fill(Qt::white);
        QPainter pittore(immagine);
        pittore.setClipRect(parte);
        (immagine == &parziale ? static_cast<QStyle&>(stile) : *fusion).drawPrimitive(QStyle::PE_FrameGroupBox,
                                                                                       &opzione, &pittore);
    }
    QCOMPARE(parziale, attesa);
    QCOMPARE(parziale.pixel(0, 0), QColor(Qt::white).rgb());
    QCOMPARE(parziale.pixel(larghezza * rapporto - 1, altezza * rapporto - 1), QColor(Qt::white).rgb());
}

void TestStile::corniceSenzaFili() {
#ifndef Q_OS_LINUX
    QSKIP("the threads are counted in /proc/self/task");
#endif
    StileOffertix stile;
    QGroupBox box;
    box.resize(657, 400);
    box.setStyle(&stile);
    const int prima = fili();
    disegna(box);
    QCOMPARE(fili(), prima);
    // On a screen of two pixels a point the same frame has twice the device's lines.
    disegna(box, QImage::Format_ARGB32_Premultiplied, 2);
    QCOMPARE(fili(), prima);
    // Fusion alone starts the pool's threads for the same box: what the bands avoid.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    box.setStyle(fusion.get());
    disegna(box);
    if (fili() == prima)
        QSKIP("this Qt draws a tall picture without its pool's threads");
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
