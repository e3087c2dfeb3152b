#pragma once
// Logo: the shop's logo as stored, a PNG, JPEG or SVG file's bytes. It checks a chosen file,
// draws itself on any painter (an SVG as vector paths, an image at its own pixels, which a
// PDF keeps whole) and gives the preview of the details window. An SVG is read and drawn by the
// print module (ModuloStampa), loaded at the first SVG logo; a PNG or JPEG needs none. An SVG
// is taken only when it holds all it shows: one that refers to another file or an address
// (an image, a use, a style sheet, a url(), an XML entity) is refused with its reason, whether
// chosen now or stored before, so that drawing a logo never reads anything else.

#include "core/esito.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSizeF>
#include <memory>

class QPainter;
class QRectF;
class QSvgRenderer;

namespace offertix {

class Logo {
public:
    // The largest logo file accepted: a logo bigger than this is no logo but a photograph.
    static constexpr qint64 MassimoByte = 5 * 1024 * 1024;

    Logo() = default;
    // The logo of stored bytes; an empty or unreadable one is no logo (vuoto()).
    explicit Logo(const QByteArray& dati);

    // The bytes of a logo file the user chose, checked: too large, unreadable, or not a PNG,
    // JPEG or SVG picture gives the reason.
    static Esito<QByteArray> leggiFile(const QString& percorso);
    // The same check on bytes already read.
    static Esito<void> controlla(const QByteArray& dati);

    bool vuoto() const { return m_immagine.isNull() && !m_svg; }
    // Why an SVG logo could not be read here (it refers to something outside itself, or the
    // module that draws SVG cannot be loaded); empty for any other logo, however unreadable.
    const QString& motivo() const { return m_motivo; }
    // The size it is meant to be printed at, in millimetres (from the image's resolution, 96 dpi
    // when it gives none, or the SVG's own size).
    QSizeF millimetri() const;
    void disegna(QPainter& pittore, const QRectF& dove) const;
    QPixmap anteprima(const QSize& massimo) const;

private:
    QImage m_immagine;
    // Made and drawn by the print module (ModuloStampa).
    std::shared_ptr<QSvgRenderer> m_svg;
    QString m_motivo;
};

} // namespace offertix
