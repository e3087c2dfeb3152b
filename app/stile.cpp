#include "app/stile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmapCache>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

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

// QPixmap's own spelling of a number in its cache keys: each byte in memory order, its low
// digit first.
template <typename T>
void aggiungiEsadecimale(QString& chiave, T valore) {
    static constexpr char Cifre[] = "0123456789abcdef";
    const auto* byte = reinterpret_cast<const unsigned char*>(&valore);
    for (size_t i = 0; i < sizeof(T); ++i) {
        chiave += QLatin1Char(Cifre[byte[i] & 0xf]);
        chiave += QLatin1Char(Cifre[byte[i] >> 4]);
    }
}

} // namespace

QString StileOffertix::chiaveImmagine(const QString& file) {
    const QFileInfo info(file);
    QString chiave = QStringLiteral("qt_pixmap") + info.absoluteFilePath();
    aggiungiEsadecimale(chiave, uint(info.lastModified().toSecsSinceEpoch()));
    aggiungiEsadecimale(chiave, quint64(info.size()));
    aggiungiEsadecimale(chiave, uint(0)); // a pixmap's kind, QPlatformPixmap::PixmapType
    return chiave;
}

void StileOffertix::polish(QApplication* applicazione) {
    QProxyStyle::polish(applicazione);
    if (baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    const QString cornice = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    const QString chiave = chiaveImmagine(cornice);
    QPixmap gia;
    if (QPixmapCache::find(chiave, &gia))
        return;
    // Only the PNG reader, none of the plugins.
    QImageReader lettore(cornice, "png");
    lettore.setAutoDetectImageFormat(false);
    const QImage immagine = lettore.read();
    if (!immagine.isNull())
        QPixmapCache::insert(chiave, QPixmap::fromImage(immagine));
}

void StileOffertix::drawPrimitive(PrimitiveElement elemento, const QStyleOption* opzione, QPainter* pittore,
                                  const QWidget* widget) const {
    // Under the painter's threshold for sharing a picture's lines out: it counts the device's
    // lines (a span each), so fewer logical lines on a screen of more pixels per point.
    const qreal scala = pittore ? qAbs(pittore->deviceTransform().m22()) : 1.0;
    const int fascia = qMax(1, int(64 / qMax(scala, 1.0)));
    if (elemento != PE_FrameGroupBox || !opzione || !pittore || opzione->rect.height() <= fascia) {
        QProxyStyle::drawPrimitive(elemento, opzione, pittore, widget);
        return;
    }
    // Across, each band reaches well past the frame, so that only the lines are cut.
    const QRect r = opzione->rect;
    for (int y = r.top(); y <= r.bottom(); y += fascia) {
        pittore->save();
        pittore->setClipRect(QRect(r.left() - r.width(), y, 3 * r.width(), qMin(fascia, r.bottom() + 1 - y)),
                             Qt::IntersectClip);
        QProxyStyle::drawPrimitive(elemento, opzione, pittore, widget);
        pittore->restore();
    }
}

QIcon StileOffertix::standardIcon(StandardPixmap quale, const QStyleOption* opzione, const QWidget* widget) const {
    if (quale == SP_ToolBarHorizontalExtensionButton || quale == SP_ToolBarVerticalExtensionButton)
        return QIcon(new IconaRinviata(baseStyle(), quale));
    return QProxyStyle::standardIcon(quale, opzione, widget);
}

} // namespace offertix
