#include "quote/logo.h"

#include "core/motivosistema.h"
#include "quote/modulostampa.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QXmlStreamReader>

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

// A reference an SVG may hold: to a part of itself ("#logo") or to bytes it carries
// ("data:image/png;base64,..."). Anything else names a file or an address, which the renderer
// would read when the logo is drawn and put into the customer's document.
bool interno(const QString& riferimento) {
    const QString r = riferimento.trimmed();
    return r.startsWith(QLatin1Char('#')) || r.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

QString breve(const QString& testo) {
    const QString t = testo.simplified();
    return t.size() > 60 ? t.left(57) + QStringLiteral("...") : t;
}

QString fuori(const QString& riferimento) {
    return QStringLiteral("il disegno SVG fa riferimento a «%1», fuori dal file: un logo deve contenere "
                          "in sé tutto ciò che mostra")
        .arg(breve(riferimento));
}

// The first reference out of a style text (a style attribute, a <style> element, a presentation
// attribute such as fill="url(#sfumatura)"): an @import of another sheet, or a url() that is
// neither a part of the drawing nor data.
QString stileEsterno(const QString& stile) {
    if (stile.contains(QLatin1String("@import"), Qt::CaseInsensitive))
        return QStringLiteral("il disegno SVG importa un foglio di stile esterno: un logo deve contenere "
                              "in sé tutto ciò che mostra");
    static const QRegularExpression url(QStringLiteral("url\\s*\\(\\s*(['\"]?)([^'\")]*)\\1\\s*\\)"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (auto it = url.globalMatch(stile); it.hasNext();) {
        const QString bersaglio = it.next().captured(2);
        if (!interno(bersaglio))
            return fuori(bersaglio);
    }
    return {};
}

// Why an SVG drawing refers to something outside itself, walking its XML tokens: a link
// (href, xlink:href, src) to a file or an address, a style that imports or points out, a style
// sheet named by a processing instruction, or a document type that declares entities (which
// may name files, or expand without end). Empty for a drawing complete in itself, and for one
// that is no well-formed XML, which the renderer refuses on its own.
QString riferimentoEsterno(const QByteArray& dati) {
    QXmlStreamReader xml(dati);
    int stili = 0; // the <style> elements open around the current token
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (!xml.entityDeclarations().isEmpty() || xml.text().contains(QLatin1String("<!ENTITY")))
                return QStringLiteral("il disegno SVG dichiara entità XML: un logo non ne usa");
            break;
        case QXmlStreamReader::EntityReference:
            return QStringLiteral("il disegno SVG usa l'entità XML «%1»: un logo non ne usa")
                .arg(xml.name().toString());
        case QXmlStreamReader::ProcessingInstruction:
            if (xml.processingInstructionTarget().compare(QLatin1String("xml-stylesheet"),
                                                          Qt::CaseInsensitive) == 0)
                return QStringLiteral("il disegno SVG usa un foglio di stile esterno: un logo deve contenere "
                                      "in sé tutto ciò che mostra");
            break;
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("style"))
                ++stili;
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                const QStringView nome = a.name();
                const QString valore = a.value().toString();
                if ((nome == QLatin1String("href") || nome == QLatin1String("src")) && !interno(valore))
                    return fuori(valore);
                if (const QString r = stileEsterno(valore); !r.isEmpty())
                    return r;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("style") && stili > 0)
                --stili;
            break;
        case QXmlStreamReader::Characters:
            // A <style> element's sheet, as text or CDATA.
            if (stili > 0)
                if (const QString r = stileEsterno(xml.text().toString()); !r.isEmpty())
                    return r;
            break;
        default:
            break;
        }
    }
    return {};
}

std::shared_ptr<QSvgRenderer> disegno(const QByteArray& dati, QString& motivo) {
    // Bytes that are no XML at all are not handed to the SVG parser.
    if (!dati.contains("<svg"))
        return nullptr;
    // Nor is a drawing that would read other files or addresses when it is drawn.
    if (const QString esterno = riferimentoEsterno(dati); !esterno.isEmpty()) {
        motivo = esterno;
        return nullptr;
    }
#ifdef OFFERTIX_SENZA_SVG
    motivo = QStringLiteral("questa versione del programma non legge i disegni SVG: scegliere un PNG o un JPEG");
    return nullptr;
#endif
    const auto modulo = ModuloStampa::crea();
    if (!modulo) {
        motivo = modulo.errore();
        return nullptr;
    }
    const ModuloStampa* m = *modulo;
    QSvgRenderer* svg = m->leggiSvg(dati);
    if (!svg)
        return nullptr;
    return std::shared_ptr<QSvgRenderer>(svg, [m](QSvgRenderer* s) { m->eliminaSvg(s); });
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
    if (dati.contains("<svg") && immagine(dati).isNull())
        if (const QString esterno = riferimentoEsterno(dati); !esterno.isEmpty())
            return Errore{esterno};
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
        return Errore{QStringLiteral("il file non si può leggere (%1)").arg(motivoFile(file))};
    const QByteArray dati = file.read(MassimoByte + 1);
    if (const auto esito = controlla(dati); !esito)
        return Errore{esito.errore()};
    return dati;
}

QSizeF Logo::millimetri() const {
    if (m_svg) {
        // An SVG's size is in CSS pixels, 96 to the inch.
        return (*ModuloStampa::crea())->misuraSvg(m_svg.get()) * (25.4 / 96);
    }
    if (m_immagine.isNull())
        return {};
    const double xdpm = m_immagine.dotsPerMeterX() > 0 ? m_immagine.dotsPerMeterX() : 96 / 0.0254;
    const double ydpm = m_immagine.dotsPerMeterY() > 0 ? m_immagine.dotsPerMeterY() : 96 / 0.0254;
    return {m_immagine.width() / xdpm * 1000, m_immagine.height() / ydpm * 1000};
}

void Logo::disegna(QPainter& pittore, const QRectF& dove) const {
    if (m_svg) {
        (*ModuloStampa::crea())->disegnaSvg(m_svg.get(), pittore, dove);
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
