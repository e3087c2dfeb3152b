#pragma once
// The program's style: the platform's own, drawing exactly as it does, with one picture made
// only when it is first drawn. A menu bar makes, as it is built, the arrow of the button that
// shows its menus when the bar is too narrow for them; the style reads that arrow from image
// files through Qt's icon and image plugins, about a millisecond of every start for a button
// that the main window, wide enough for its menus, never shows.

#include <QProxyStyle>

namespace offertix {

class StileOffertix : public QProxyStyle {
public:
    StileOffertix() = default;
    QIcon standardIcon(StandardPixmap quale, const QStyleOption* opzione = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace offertix
