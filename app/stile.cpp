#include "app/stile.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace offertix {

namespace {

// The style's icon, asked of it when first needed.
class IconaRinviata : public QIconEngine {
public:
    IconaRinviata(QStyle* stile, QStyle::StandardPixmap quale) : m_stile(stile), m_quale(quale) {}

    void paint(QPainter* pittore, const QRect& dove, QIcon::Mode modo, QIcon::State stato) override {
        vera().paint(pittore, dove, Qt::AlignCenter, modo, stato);
    }
    QPixmap pixmap(const QSize& misura, QIcon::Mode modo, QIcon::State stato) override {
        return vera().pixmap(misura, modo, stato);
    }
    QSize actualSize(const QSize& misura, QIcon::Mode modo, QIcon::State stato) override {
        return vera().actualSize(misura, modo, stato);
    }
    QList<QSize> availableSizes(QIcon::Mode modo, QIcon::State stato) override {
        return vera().availableSizes(modo, stato);
    }
    QIconEngine* clone() const override { return new IconaRinviata(m_stile, m_quale); }
    QString key() const override { return QStringLiteral("IconaRinviata"); }

private:
    const QIcon& vera() {
        if (!m_fatta && m_stile) {
            m_vera = m_stile->standardIcon(m_quale);
            m_fatta = true;
        }
        return m_vera;
    }
    QPointer<QStyle> m_stile;
    QStyle::StandardPixmap m_quale;
    QIcon m_vera;
    bool m_fatta = false;
};

} // namespace

QIcon StileOffertix::standardIcon(StandardPixmap quale, const QStyleOption* opzione, const QWidget* widget) const {
    if (quale == SP_ToolBarHorizontalExtensionButton || quale == SP_ToolBarVerticalExtensionButton)
        return QIcon(new IconaRinviata(baseStyle(), quale));
    return QProxyStyle::standardIcon(quale, opzione, widget);
}

} // namespace offertix
