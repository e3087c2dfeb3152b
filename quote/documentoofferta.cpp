#include "quote/documentoofferta.h"

#include "quote/importo.h"
#include "quote/logo.h"
#include "quote/scritturapdf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextTable>
#include <cmath>

namespace offertix {

namespace {

constexpr int TipoLogo = QTextFormat::UserObject + 1;
constexpr double BoxLogoMm[2] = {60, 25}; // the largest a logo is printed, width and height
constexpr double PuntiTesto = 10;
constexpr double PuntiPiede = 8;

// The logo inside the laid-out text, drawn by the logo itself, so an SVG stays vector paths.
class LogoNelTesto : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    LogoNelTesto(const Logo& logo, QSizeF misura, QObject* genitore)
        : QObject(genitore), m_logo(logo), m_misura(misura) {}
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat&) override { return m_misura; }
    void drawObject(QPainter* pittore, const QRectF& dove, QTextDocument*, int, const QTextFormat&) override {
        m_logo.disegna(*pittore, dove);
    }

private:
    Logo m_logo;
    QSizeF m_misura;
};

// A date in the user's short form, with the year in full ("09/03/2026" in Italian).
QString data(const QDate& giorno, const QLocale& locale) {
    QString formato = locale.dateFormat(QLocale::ShortFormat);
    if (!formato.contains(QLatin1String("yyyy")))
        formato.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(giorno, formato);
}

QStringList righe(const QString& testo) {
    QString t = testo;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.split(QLatin1Char('\n'));
}

QTextCharFormat carattere(double punti, bool grassetto = false, QColor colore = Qt::black) {
    QTextCharFormat f;
    f.setFontPointSize(punti);
    f.setFontWeight(grassetto ? QFont::Bold : QFont::Normal);
    f.setForeground(colore);
    return f;
}

// Lines of text, each a block of its own (a long one wraps in its block).
void scriviRighe(QTextCursor& c, const QString& testo, const QTextCharFormat& formato,
                 const QTextBlockFormat& blocco, bool primaNelBlocco = false) {
    bool prima = primaNelBlocco;
    for (const QString& riga : righe(testo)) {
        if (prima)
            c.setBlockFormat(blocco);
        else
            c.insertBlock(blocco, formato);
        c.insertText(riga, formato);
        prima = false;
    }
}

class Costruttore {
public:
    // perMm: layout units per millimetre; pixelPerMm: the device's pixels (the logo's size).
    Costruttore(QTextDocument& doc, const ContenutoOfferta& contenuto, double perMm, double pixelPerMm,
                const QList<QPair<QString, QString>>& importi, const QString& titolo)
        : m_doc(doc), m_c(contenuto), m_perMm(perMm), m_pixelPerMm(pixelPerMm), m_importi(importi),
          m_titolo(titolo) {}

    void costruisci() {
        QTextCursor c(&m_doc);
        // One edit: the layout runs once at the end, not after every insertion.
        c.beginEditBlock();
        testata(c);
        cliente(c);
        importi(c);
        chiusura(c);
        c.endEditBlock();
    }

private:
    double mm(double x) const { return x * m_perMm; }

    QTextBlockFormat blocco(double sopraMm = 0, Qt::Alignment allineamento = Qt::AlignLeft) const {
        QTextBlockFormat b;
        b.setTopMargin(mm(sopraMm));
        b.setAlignment(allineamento);
        return b;
    }

    void testata(QTextCursor& c) {
        const RigaAzienda& a = m_c.azienda;
        const Logo logo(a.logo);
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setCellPadding(0);
        tf.setCellSpacing(0);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        const bool conLogo = !logo.vuoto();
        QTextTable* t = c.insertTable(1, conLogo ? 2 : 1, tf);
        QTextCursor dati = t->cellAt(0, conLogo ? 1 : 0).firstCursorPosition();
        if (conLogo) {
            QSizeF misura = logo.millimetri();
            if (misura.isEmpty())
                misura = QSizeF(BoxLogoMm[0], BoxLogoMm[1]);
            if (misura.width() > BoxLogoMm[0] || misura.height() > BoxLogoMm[1])
                misura.scale(BoxLogoMm[0], BoxLogoMm[1], Qt::KeepAspectRatio);
            m_doc.documentLayout()->registerHandler(TipoLogo,
                                                    new LogoNelTesto(logo, misura * m_pixelPerMm, &m_doc));
            QTextCharFormat f;
            f.setObjectType(TipoLogo);
            t->cellAt(0, 0).firstCursorPosition().insertText(QString(QChar::ObjectReplacementCharacter), f);
        }
        const Qt::Alignment lato = conLogo ? Qt::AlignRight : Qt::AlignLeft;
        dati.setBlockFormat(blocco(0, lato));
        dati.insertText(a.nome, carattere(15, true));
        QTextBlockFormat b = blocco(0, lato);
        if (!a.indirizzo.isEmpty())
            scriviRighe(dati, a.indirizzo, carattere(9), b);
        if (!a.partitaIva.isEmpty())
            scriviRighe(dati, QStringLiteral("Partita IVA %1").arg(a.partitaIva), carattere(9), b);
        QStringList contatti;
        if (!a.telefono.isEmpty())
            contatti << QStringLiteral("Tel. %1").arg(a.telefono);
        if (!a.email.isEmpty())
            contatti << QStringLiteral("E-mail %1").arg(a.email);
        if (!contatti.isEmpty())
            scriviRighe(dati, contatti.join(QStringLiteral(" · ")), carattere(9), b);
        c.movePosition(QTextCursor::End);

        // A rule under the heading, as a vector line.
        QTextBlockFormat regola = blocco(3);
        regola.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                           QTextLength(QTextLength::PercentageLength, 100));
        c.insertBlock(regola);
        c.insertBlock(blocco(6));
        c.insertText(m_titolo, carattere(14, true));
    }

    void cliente(QTextCursor& c) {
        const RigaOfferta& o = m_c.offerta;
        // The customer's block sits on the right half, as the address on an Italian letter.
        QTextBlockFormat b = blocco(0);
        // A block's indent is laid out in device pixels, unlike its top margin.
        b.setLeftMargin(95 * m_pixelPerMm);
        if (!o.cliente.trimmed().isEmpty()) {
            QTextBlockFormat prima = b;
            prima.setTopMargin(mm(6));
            c.insertBlock(prima);
            c.insertText(QStringLiteral("Spett.le"), carattere(PuntiTesto));
            scriviRighe(c, o.cliente.trimmed(), carattere(PuntiTesto, true), b);
        }
        if (!o.riferimento.trimmed().isEmpty()) {
            c.insertBlock(blocco(6));
            c.insertText(QStringLiteral("Vostro riferimento: "), carattere(PuntiTesto));
            c.insertText(o.riferimento.trimmed(), carattere(PuntiTesto));
        }
        c.insertBlock(blocco(o.riferimento.trimmed().isEmpty() ? 8 : 3));
        c.insertText(QStringLiteral("Oggetto: "), carattere(PuntiTesto, true));
        c.insertText(QStringLiteral("stampo per %1").arg(m_c.descrizione), carattere(PuntiTesto, true));
        c.insertBlock(blocco(5));
        c.insertText(
            QStringLiteral("Vi sottoponiamo la nostra offerta per la fornitura dello stampo in oggetto."),
            carattere(PuntiTesto));
    }

    void importi(QTextCursor& c) {
        c.insertBlock(blocco(4));
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setBorderCollapse(true);
        tf.setCellPadding(mm(1.4));
        tf.setCellSpacing(0);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setColumnWidthConstraints(
            {QTextLength(QTextLength::PercentageLength, 70), QTextLength(QTextLength::PercentageLength, 30)});
        tf.setHeaderRowCount(1);
        tf.setTopMargin(mm(2));
        QTextTable* t = c.insertTable(int(m_importi.size()) + 1, 2, tf);
        // A sum (the mould's total, the grand total) has a rule above it.
        const int righeTotale = m_c.offerta.dettagliato ? 3 : 1;
        auto scriviCella = [&](int r, int col, const QString& testo, bool grassetto, bool intestazione) {
            QTextTableCell cella = t->cellAt(r, col);
            QTextTableCellFormat cf = cella.format().toTableCellFormat();
            if (intestazione)
                cf.setBackground(QColor(230, 230, 230));
            const int dallaFine = int(m_importi.size()) + 1 - r;
            if (!intestazione && (dallaFine == 1 || dallaFine == righeTotale)) {
                cf.setTopBorder(mm(0.35));
                cf.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                cf.setTopBorderBrush(Qt::black);
            }
            cella.setFormat(cf);
            QTextCursor k = cella.firstCursorPosition();
            QTextBlockFormat b;
            b.setAlignment(col == 1 ? Qt::AlignRight : Qt::AlignLeft);
            b.setNonBreakableLines(col == 1);
            k.setBlockFormat(b);
            k.insertText(testo, carattere(PuntiTesto, grassetto));
        };
        scriviCella(0, 0, QStringLiteral("Descrizione"), true, true);
        scriviCella(0, 1, QStringLiteral("Importo"), true, true);
        for (int i = 0; i < m_importi.size(); ++i) {
            const bool totale = i == m_importi.size() - 1;
            scriviCella(i + 1, 0, m_importi[i].first, totale, false);
            scriviCella(i + 1, 1, m_importi[i].second, totale, false);
        }
        c.movePosition(QTextCursor::End);
    }

    void chiusura(QTextCursor& c) {
        const RigaOfferta& o = m_c.offerta;
        c.insertBlock(blocco(5));
        c.insertText(o.validita == 1 ? QStringLiteral("Offerta valida 1 giorno dalla data")
                                     : QStringLiteral("Offerta valida %1 giorni dalla data").arg(o.validita),
                     carattere(PuntiTesto));
        if (!o.note.trimmed().isEmpty()) {
            c.insertBlock(blocco(5));
            c.insertText(QStringLiteral("Note"), carattere(PuntiTesto, true));
            scriviRighe(c, o.note.trimmed(), carattere(PuntiTesto), blocco(0));
        }
    }

    QTextDocument& m_doc;
    const ContenutoOfferta& m_c;
    double m_perMm;
    double m_pixelPerMm;
    const QList<QPair<QString, QString>>& m_importi;
    QString m_titolo;
};

// How many device pixels one length unit of a text format (a margin, a padding, a border) is
// on the device. The layout scales those lengths from the screen's resolution, which depends
// on the session, so it is measured rather than assumed.
double pixelPerUnita(QPagedPaintDevice& dispositivo) {
    auto altezza = [&](double margine) {
        QTextDocument d;
        d.documentLayout()->setPaintDevice(&dispositivo);
        d.setDocumentMargin(0);
        QTextBlockFormat b;
        b.setTopMargin(margine);
        // The top margin of a frame's first block is not laid out: the second one carries it.
        QTextCursor(&d).insertBlock(b);
        return d.size().height();
    };
    const double scala = (altezza(1000) - altezza(0)) / 1000;
    return scala > 0 ? scala : 1;
}

} // namespace

DocumentoOfferta::DocumentoOfferta(ContenutoOfferta contenuto, QLocale locale)
    : m_contenuto(std::move(contenuto)), m_locale(std::move(locale)) {}

QPageLayout DocumentoOfferta::impaginazione() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 20, 12),
                       QPageLayout::Millimeter);
}

QString DocumentoOfferta::titolo() const {
    const QString numero =
        m_contenuto.revisione > 0
            ? QStringLiteral("%1/%2").arg(m_contenuto.offerta.codice).arg(m_contenuto.revisione)
            : QString::number(m_contenuto.offerta.codice);
    return QStringLiteral("Preventivo n. %1 del %2")
        .arg(numero)
        .arg(data(m_contenuto.offerta.data, m_locale));
}

QList<QPair<QString, QString>> DocumentoOfferta::righeImporti() const {
    QList<QPair<QString, QString>> elenco;
    const int prima = m_contenuto.offerta.dettagliato ? 1 : 11;
    for (int n = prima; n <= 11; ++n) {
        const QString campo = QStringLiteral("txt%1").arg(n);
        const auto valore = m_contenuto.totali.value(QStringLiteral("v%1").arg(n));
        const auto testo = valore ? Importo::euro(*valore, m_locale) : std::nullopt;
        elenco.append({m_contenuto.didascalia ? m_contenuto.didascalia(campo) : campo,
                       testo.value_or(QStringLiteral("–"))});
    }
    return elenco;
}

Esito<int> DocumentoOfferta::disegna(QPagedPaintDevice& dispositivo) const {
    QPainter pittore;
    if (!pittore.begin(&dispositivo))
        return Errore{QStringLiteral("il documento non si può iniziare")};
    const QRect area = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX());
    const double larghezza = area.width();
    const double altezza = area.height();
    const double perMm = dispositivo.logicalDpiX() / 25.4;
    // Lengths in the text's formats are in the layout's units.
    const double unitaPerMm = perMm / pixelPerUnita(dispositivo);

    QFont base(QStringLiteral("Liberation Sans"));
    base.setPointSizeF(PuntiTesto);

    // The foot: the terms, then the page's number; its height is taken from every page.
    QTextDocument piede;
    piede.documentLayout()->setPaintDevice(&dispositivo);
    piede.setDefaultFont(base);
    piede.setDocumentMargin(0);
    piede.setTextWidth(larghezza);
    {
        QTextCursor c(&piede);
        QTextBlockFormat regola;
        regola.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                           QTextLength(QTextLength::PercentageLength, 100));
        c.setBlockFormat(regola);
        const QString condizioni = m_contenuto.azienda.condizioni.trimmed();
        if (!condizioni.isEmpty())
            scriviRighe(c, condizioni, carattere(PuntiPiede, false, QColor(60, 60, 60)), QTextBlockFormat());
    }
    QFont numeroPagina = base;
    numeroPagina.setPointSizeF(PuntiPiede);
    const double rigaNumero = QFontMetricsF(numeroPagina, &dispositivo).height();
    const double altezzaPiede = piede.size().height() + rigaNumero + 2 * perMm;
    const double altezzaCorpo = altezza - altezzaPiede - 4 * perMm;
    if (altezzaCorpo < altezza / 3)
        return Errore{QStringLiteral("le condizioni sono troppo lunghe per stare ai piedi della pagina")};

    QTextDocument corpo;
    corpo.documentLayout()->setPaintDevice(&dispositivo);
    corpo.setDefaultFont(base);
    corpo.setDocumentMargin(0);
    corpo.setPageSize(QSizeF(larghezza, altezzaCorpo));
    Costruttore(corpo, m_contenuto, unitaPerMm, perMm, righeImporti(), titolo()).costruisci();
    ScritturaPdf::dividiAiSaltiPagina(corpo, altezzaCorpo);
    const int pagine = corpo.pageCount();
    for (int i = 0; i < pagine; ++i) {
        if (i > 0 && !dispositivo.newPage())
            return Errore{QStringLiteral("una nuova pagina non si può iniziare")};
        ScritturaPdf::disegnaPagina(pittore, corpo, i, larghezza, altezzaCorpo);

        pittore.save();
        pittore.translate(0, altezza - altezzaPiede);
        QAbstractTextDocumentLayout::PaintContext contestoPiede;
        contestoPiede.palette.setColor(QPalette::Text, Qt::black);
        piede.documentLayout()->draw(&pittore, contestoPiede);
        pittore.setFont(numeroPagina);
        pittore.setPen(Qt::black);
        pittore.drawText(QRectF(0, altezzaPiede - rigaNumero, larghezza, rigaNumero),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Pagina %1 di %2").arg(i + 1).arg(pagine));
        pittore.restore();
    }
    if (!pittore.end())
        return Errore{QStringLiteral("il documento non si può completare")};
    return pagine;
}

Esito<int> DocumentoOfferta::esportaPdf(const QString& percorso) const {
    // The whole document first, in memory (a quote is tens of KB, a few MB with the largest logo):
    // the PDF engine goes on after a write the device refused, so a device that fills up
    // while it writes would hold a broken document that nothing reported.
    QByteArray documento;
    Esito<int> pagine = 0;
    {
        QBuffer memoria(&documento);
        memoria.open(QIODevice::WriteOnly);
        QPdfWriter scrittore(&memoria);
        scrittore.setCreator(QStringLiteral("Offertix"));
        scrittore.setTitle(titolo());
        scrittore.setPageLayout(impaginazione());
        pagine = disegna(scrittore);
    }
    if (!pagine)
        return pagine;
    // Then beside the target, put in its place only when all of it is on the disk: an older
    // file of that name stays as it was on any failure, and nothing is left beside it.
    if (const Esito<void> scritto = ScritturaPdf::consegna(percorso, documento); !scritto)
        return Errore{scritto.errore()};
    return pagine;
}

QString DocumentoOfferta::nomeFile(qint32 codice, const QString& descrizione) {
    QString descr;
    for (const QChar ch : descrizione) {
        // What Windows, macOS and Linux all refuse, or would read as a folder.
        const bool vietato =
            ch.unicode() < 0x20 || ch == QChar(0x7f) || QStringLiteral("<>:\"/\\|?*").contains(ch);
        descr += vietato ? QLatin1Char('_') : ch;
    }
    descr = descr.simplified().left(120).trimmed();
    while (descr.endsWith(QLatin1Char('.')))
        descr.chop(1);
    return descr.isEmpty() ? QStringLiteral("Preventivo %1.pdf").arg(codice)
                           : QStringLiteral("Preventivo %1 %2.pdf").arg(codice).arg(descr);
}

} // namespace offertix

#include "documentoofferta.moc"
