#include "quote/logo.h"

#include "quote/caricastampa.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace offertix {

namespace {

// Only what the details window offers: a PNG or JPEG picture, or an SVG drawing. The format
// is told by the bytes the two readers themselves look for, so that no other image plugin is
// asked (Qt's SVG one would map Qt SVG for every PNG logo).
QImage immagine(const QByteArray& dati) {
    QByteArray formato;
    if (dati.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
        formato = "png";
    else if (dati.startsWith(QByteArrayLiteral("\xff\xd8")))
        formato = "jpeg";
    else
        return {};
    QBuffer buffer;
    buffer.setData(dati);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lettore(&buffer, formato);
    lettore.setAutoDetectImageFormat(false);
    return lettore.read();
}

std::shared_ptr<QSvgRenderer> disegno(const QByteArray& dati, QString& motivo) {
    // Bytes that are no XML at all are not handed to the SVG parser.
    if (!dati.contains("<svg"))
        return nullptr;
#ifdef OFFERTIX_SENZA_SVG
    motivo = QStringLiteral("questa versione del programma non legge i disegni SVG: scegliere un PNG o un JPEG");
    return nullptr;
#endif
    const auto modulo = ModuloStampa::funzioni();
    if (!modulo) {
        motivo = modulo.errore();
        return nullptr;
    }
    const FunzioniStampa* f = *modulo;
    QSvgRenderer* svg = f->offertix_svg_leggi(dati);
    if (!svg)
        return nullptr;
    return std::shared_ptr<QSvgRenderer>(svg, f->offertix_svg_elimina);
}

} // namespace

Logo::Logo(const QByteArray& dati) {
    if (dati.isEmpty())
        return;
    m_immagine = immagine(dati);
    if (m_immagine.isNull())
        m_svg = disegno(dati, m_motivo);
}

Esito<void> Logo::controlla(const QByteArray& dati) {
    if (dati.size() > MassimoByte)
        return Errore{QStringLiteral("il file è più grande di 5 MB")};
    if (const Logo logo(dati); logo.vuoto())
        return Errore{logo.motivo().isEmpty()
                          ? QStringLiteral("il file non è un'immagine PNG, JPEG o SVG leggibile")
                          : QStringLiteral("il disegno SVG non si può leggere: %1").arg(logo.motivo())};
    return {};
}

Esito<QByteArray> Logo::leggiFile(const QString& percorso) {
    const QFileInfo info(percorso);
    if (!info.isFile())
        return Errore{QStringLiteral("il file non si trova")};
    // Refused before it is read: a huge file is never loaded whole.
    if (info.size() > MassimoByte)
        return Errore{QStringLiteral("il file è più grande di 5 MB")};
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return Errore{QStringLiteral("il file non si può leggere (%1)").arg(file.errorString())};
    const QByteArray dati = file.read(MassimoByte + 1);
    if (const auto esito = controlla(dati); !esito)
        return Errore{esito.errore()};
    return dati;
}

QSizeF Logo::millimetri() const {
    if (m_svg) {
        // An SVG's size is in CSS pixels, 96 to the inch.
        QSizeF px;
        (*ModuloStampa::funzioni())->offertix_svg_misura(m_svg.get(), px);
        return px * (25.4 / 96);
    }
    if (m_immagine.isNull())
        return {};
    const double xdpm = m_immagine.dotsPerMeterX() > 0 ? m_immagine.dotsPerMeterX() : 96 / 0.0254;
    const double ydpm = m_immagine.dotsPerMeterY() > 0 ? m_immagine.dotsPerMeterY() : 96 / 0.0254;
    return {m_immagine.width() / xdpm * 1000, m_immagine.height() / ydpm * 1000};
}

void Logo::disegna(QPainter& pittore, const QRectF& dove) const {
    if (m_svg) {
        (*ModuloStampa::funzioni())->offertix_svg_disegna(m_svg.get(), pittore, dove);
        return;
    }
    if (!m_immagine.isNull()) {
        pittore.save();
        pittore.setRenderHint(QPainter::SmoothPixmapTransform);
        pittore.drawImage(dove, m_immagine);
        pittore.restore();
    }
}

QPixmap Logo::anteprima(const QSize& massimo) const {
    if (vuoto())
        return {};
    const QSize misura = millimetri().toSize().isEmpty()
                             ? massimo
                             : millimetri().scaled(QSizeF(massimo), Qt::KeepAspectRatio).toSize();
    QPixmap pixmap(misura.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    QPainter pittore(&pixmap);
    disegna(pittore, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    return pixmap;
}

} // namespace offertix
