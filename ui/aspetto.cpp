#include "ui/aspetto.h"

#include "core/campofoglio.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVariant>
#include <algorithm>

namespace offertix::Aspetto {

namespace {

const char* const ProprietaPagina = "offertixPagina";

// Positions on a tab page count from the container's top-left corner, tab row included.
int scostamento(const QWidget* genitore) {
    return genitore && genitore->property(ProprietaPagina).toBool() ? AltezzaSchede : 0;
}

template <class W> W* posiziona(W* w, QWidget* genitore, const QString& nome, int l, int t, int wi, int h) {
    w->setObjectName(nome);
    w->setGeometry(rettangolo(l, t - scostamento(genitore), wi, h));
    return w;
}

} // namespace

int px(int twips) {
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

QRect rettangolo(int sinistra, int alto, int larghezza, int altezza) {
    return QRect(px(sinistra), px(alto), px(larghezza), px(altezza));
}

QSize dimensione(int larghezza, int altezza) {
    return QSize(px(larghezza), px(altezza));
}

QFont carattere(double punti, bool grassetto, bool corsivo) {
    QFont f;
    // Liberation Sans keeps Arial's widths, close to the design's font; DejaVu Sans is wider and
    // cuts captions that were measured for it.
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Sans Serif")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    f.setItalic(corsivo);
    return f;
}

void colora(QWidget* controllo, const QColor& testo, const QColor& sfondo) {
    QPalette p = controllo->palette();
    if (testo.isValid()) {
        p.setColor(QPalette::Text, testo);
        p.setColor(QPalette::WindowText, testo);
    }
    if (sfondo.isValid())
        p.setColor(QPalette::Base, sfondo);
    controllo->setPalette(p);
}

QLabel* etichetta(QWidget* genitore, const QString& nome, const QString& testo, int l, int t, int w, int h) {
    return posiziona(new QLabel(testo, genitore), genitore, nome, l, t, w, h);
}

QLineEdit* campo(QWidget* genitore, const QString& nome, int l, int t, int w, int h) {
    auto* c = posiziona(new QLineEdit(genitore), genitore, nome, l, t, w, h);
    c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

QPushButton* pulsante(QWidget* genitore, const QString& nome, const QString& testo, int l, int t, int w,
                      int h) {
    auto* p = posiziona(new QPushButton(testo, genitore), genitore, nome, l, t, w, h);
    p->setAutoDefault(false);
    return p;
}

QGroupBox* cornice(QWidget* genitore, const QString& nome, const QString& titolo, int l, int t, int w,
                   int h) {
    return posiziona(new QGroupBox(titolo, genitore), genitore, nome, l, t, w, h);
}

QRadioButton* opzione(QWidget* genitore, const QString& nome, const QString& testo, int l, int t, int w,
                      int h) {
    return posiziona(new QRadioButton(testo, genitore), genitore, nome, l, t, w, h);
}

QFrame* linea(QWidget* genitore, const QString& nome, int x1, int y1, int x2, int y2) {
    auto* f = new QFrame(genitore);
    const bool orizzontale = y1 == y2;
    f->setFrameShape(orizzontale ? QFrame::HLine : QFrame::VLine);
    f->setFrameShadow(QFrame::Plain);
    const int l = std::min(x1, x2), t = std::min(y1, y2);
    const int w = orizzontale ? std::abs(x2 - x1) : TwipsPerPixel;
    const int h = orizzontale ? TwipsPerPixel : std::abs(y2 - y1);
    return posiziona(f, genitore, nome, l, t, w, h);
}

QWidget* pagina(QTabWidget* schede, const QString& nome, const QString& titolo) {
    auto* p = new QWidget;
    p->setObjectName(nome);
    p->setProperty(ProprietaPagina, true);
    schede->addTab(p, titolo);
    return p;
}

QGroupBox* cornice(QWidget* genitore, const Cornice& c, int l, int t, int w, int h) {
    return cornice(genitore, QLatin1String(c.nome), QString::fromUtf8(c.titolo), l, t, w, h);
}

QRadioButton* opzione(QWidget* genitore, const Opzione& o, int l, int t, int w, int h) {
    return opzione(genitore, QLatin1String(o.nome), QString::fromUtf8(o.didascalia), l, t, w, h);
}

QWidget* pagina(QTabWidget* schede, const Pagina& p) {
    return pagina(schede, QLatin1String(p.nome), QString::fromUtf8(p.titolo));
}

void finestraFissa(QWidget* finestra, int larghezza, int altezza) {
    // A tool window has no taskbar entry (a utility window on X11, a tool window on Windows)
    // and, having no parent, stays up while the main window is minimised.
    finestra->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    finestra->setFixedSize(dimensione(larghezza, altezza));
}

QPoint dentro(const QRect& area, const QPoint& centro, const QSize& dimensione) {
    QPoint alto(centro.x() - dimensione.width() / 2, centro.y() - dimensione.height() / 2);
    // Right and bottom first, so that a window larger than the area keeps its left edge and
    // its title bar on it.
    alto.setX(std::max(area.left(), std::min(alto.x(), area.right() + 1 - dimensione.width())));
    alto.setY(std::max(area.top(), std::min(alto.y(), area.bottom() + 1 - dimensione.height())));
    return alto;
}

void centra(QWidget* finestra, const QWidget* su) {
    QRect riferimento;
    QScreen* schermo = nullptr;
    QMargins cornice; // the window manager's frame, as the main window has it
    if (su && su->isVisible()) {
        // A minimised main window (the machining sheet minimises it) still has its place.
        riferimento = su->isMinimized() ? su->normalGeometry() : su->frameGeometry();
        schermo = su->screen();
        const QRect fuori = su->frameGeometry(), interno = su->geometry();
        cornice = QMargins(interno.left() - fuori.left(), interno.top() - fuori.top(),
                           fuori.right() - interno.right(), fuori.bottom() - interno.bottom());
    }
    if (!schermo)
        schermo = QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    const QRect area = schermo->availableGeometry();
    if (!riferimento.isValid())
        riferimento = area;
    if (su)
        finestra->setScreen(schermo);
    const QSize esterna = finestra->size().grownBy(cornice);
    // move() places the frame's top-left corner.
    finestra->move(dentro(area, riferimento.center(), esterna));
}

namespace {

// The controls a caption must not run under.
bool copre(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

} // namespace

bool didascaliaIntera(const QLabel* didascalia) {
    if (didascalia->text().isEmpty())
        return true;
    const QFontMetrics m(didascalia->font());
    const int allineamento =
        int(didascalia->alignment()) | (didascalia->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect spazio = didascalia->contentsRect();
    const QRect usata = m.boundingRect(spazio, allineamento, didascalia->text());
    if (!spazio.contains(usata))
        return false;
    const QRect scritta = usata.translated(didascalia->pos());
    const QWidget* genitore = didascalia->parentWidget();
    if (!genitore)
        return true;
    for (const QWidget* w : genitore->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != didascalia && copre(w) && scritta.intersects(w->geometry()))
            return false;
    return true;
}

namespace {

// A field whose right edge reaches a pixel into the caption after it (a unit such as "dm2"):
// the caption's text starts just past it, inside the caption's own box.
void scostaDaSinistra(QLabel* didascalia) {
    const QWidget* genitore = didascalia->parentWidget();
    if (!genitore || didascalia->text().isEmpty())
        return;
    const QRect box = didascalia->geometry();
    int margine = 0;
    for (const QWidget* w : genitore->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = w->geometry();
        if (w != didascalia && copre(w) && g.intersects(box) && g.left() < box.left() &&
            g.right() < box.center().x())
            margine = std::max(margine, g.right() + 1 - box.left());
    }
    if (margine > 0)
        didascalia->setContentsMargins(margine, 0, 0, 0);
}

} // namespace

void adattaDidascalie(QWidget* finestra) {
    for (QLabel* l : finestra->findChildren<QLabel*>()) {
        if (didascaliaIntera(l))
            continue;
        scostaDaSinistra(l);
        if (didascaliaIntera(l))
            continue;
        QFont f = l->font();
        const double punti = f.pointSizeF();
        bool intera = false;
        for (const int stretch : {int(QFont::SemiCondensed), int(QFont::Condensed)}) {
            f.setStretch(stretch);
            l->setFont(f);
            if ((intera = didascaliaIntera(l)))
                break;
        }
        // Down to three quarters of the size; below that a caption would no longer read.
        for (double p = punti - 0.25; !intera && p >= punti * 0.75; p -= 0.25) {
            f.setPointSizeF(p);
            l->setFont(f);
            intera = didascaliaIntera(l);
        }
    }
}

} // namespace offertix::Aspetto
