#include "app/icona.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <array>

namespace offertix::Icona {

namespace {

// The drawn sizes, no scaling of one picture: the small ones stay sharp.
constexpr std::array<int, 7> Lati{16, 24, 32, 48, 64, 128, 256};

// Reads a drawn size only when it is asked for: QIcon::addFile decodes every picture at once
// (and loads every image plugin to tell the format), which would delay the first paint for
// an icon that a platform may never draw at all.
class IconaDisegnata : public QIconEngine {
public:
    QPixmap pixmap(const QSize& misura, QIcon::Mode modo, QIcon::State stato) override {
        Q_UNUSED(modo);
        Q_UNUSED(stato);
        const int chiesto = qMax(misura.width(), misura.height());
        int lato = Lati.back();
        for (int l : Lati)
            if (l >= chiesto) {
                lato = l;
                break;
            }
        QPixmap& p = m_letti[size_t(std::find(Lati.begin(), Lati.end(), lato) - Lati.begin())];
        if (p.isNull()) {
            // Qt's PNG reader itself: asked to guess, the image reader would first load every
            // image plugin it finds to ask each whether it reads the file.
            QImageReader lettore(QStringLiteral(":/offertix/icona/%1.png").arg(lato), "png");
            lettore.setAutoDetectImageFormat(false);
            p = QPixmap::fromImage(lettore.read());
        }
        if (p.isNull() || p.size() == misura)
            return p;
        return p.scaled(misura, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* pittore, const QRect& rettangolo, QIcon::Mode modo, QIcon::State stato) override {
        pittore->drawPixmap(rettangolo, pixmap(rettangolo.size(), modo, stato));
    }
    QSize actualSize(const QSize& misura, QIcon::Mode, QIcon::State) override {
        const int chiesto = qMin(misura.width(), misura.height());
        for (auto l = Lati.rbegin(); l != Lati.rend(); ++l)
            if (*l <= chiesto)
                return QSize(*l, *l);
        return QSize(chiesto, chiesto);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> misure;
        for (int l : Lati)
            misure << QSize(l, l);
        return misure;
    }
    QString key() const override { return QStringLiteral("offertix-icona"); }
    QIconEngine* clone() const override { return new IconaDisegnata(*this); }

private:
    std::array<QPixmap, Lati.size()> m_letti;
};

} // namespace

QIcon programma() {
    return QIcon(new IconaDisegnata);
}

} // namespace offertix::Icona
