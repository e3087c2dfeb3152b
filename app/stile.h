#pragma once
// The program's style: the platform's own, drawing exactly as it does, with one picture made
// only when it is first drawn. A menu bar makes, as it is built, the arrow of the button that
// shows its menus when the bar is too narrow for them; the style reads that arrow from image
// files through Qt's icon and image plugins, about a millisecond of every start for a button
// that the main window, wide enough for its menus, never shows.
// Fusion draws every group box's frame from a picture in Qt's resources, which it reads through
// QPixmap's file cache: a picture not in that cache is read after Qt's image reader has loaded
// every image plugin it finds (and libjpeg, Qt SVG beside them) to ask each whether it reads a
// PNG, a few hundred kilobytes and a couple of milliseconds of every start. The style puts
// that picture in the cache, read by Qt's own PNG reader, before anything is drawn.
// Qt's raster painter shares out the lines of a picture drawn over more than about a hundred
// lines among the threads of Qt's pool, which it starts for that, and the program's end then
// waits for them: about a millisecond of every start, for the main window's one group box. The
// style draws a tall frame in bands of fewer of the device's lines, each the same pixels
// Fusion draws there.

#include <QProxyStyle>

namespace offertix {

class StileOffertix : public QProxyStyle {
public:
    StileOffertix() = default;
    QIcon standardIcon(StandardPixmap quale, const QStyleOption* opzione = nullptr,
                       const QWidget* widget = nullptr) const override;
    void polish(QApplication* applicazione) override;
    using QProxyStyle::polish;
    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opzione, QPainter* pittore,
                       const QWidget* widget = nullptr) const override;

    // The cache key under which QPixmap(file) finds a picture already read.
    static QString chiaveImmagine(const QString& file);
};

} // namespace offertix
