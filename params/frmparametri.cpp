#include "params/frmparametri.h"

#include "core/messaggi.h"
#include "core/numeri.h"
#include "core/parametri.h"
#include "core/statopreventivo.h"
#include "store/archivio.h"
#include "ui/aspetto.h"
#include "ui/azzeracampivuoti.h"
#include "ui/campi.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <utility>

namespace offertix {

using namespace Aspetto;

namespace {

// A row of tabs of one width that always fits its container, however long the captions: a
// caption wraps onto a second line when the tab is tall enough, and the captions' font shrinks
// until every one of them fits. So all tabs stay visible in one row, never behind scroll
// buttons, and every caption can be read whole.
class RigaDiSchede : public QTabBar {
public:
    RigaDiSchede(int larghezzaScheda, int altezza, QWidget* genitore)
        : QTabBar(genitore), m_scheda(larghezzaScheda, altezza) {
        setUsesScrollButtons(false);
        setExpanding(false);
        setElideMode(Qt::ElideNone);
        setDrawBase(false);
    }

    // Chooses the captions' font: the inherited one, smaller if a caption would not fit.
    void adattaCarattere() {
        QFont f = parentWidget() ? parentWidget()->font() : font();
        for (qreal punti = f.pointSizeF(); punti > 5.0; punti -= 0.25) {
            f.setPointSizeF(punti);
            if (entrano(f))
                break;
        }
        setFont(f);
    }

    // Where a tab's caption is written.
    static QRect areaTesto(const QRect& scheda) { return scheda.adjusted(3, 2, -3, -2); }

protected:
    QSize tabSizeHint(int) const override { return m_scheda; }
    QSize minimumTabSizeHint(int) const override { return m_scheda; }

    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        // The current tab overlaps its neighbours in most styles: draw it last.
        const int corrente = currentIndex();
        for (int i = 0; i < count(); ++i)
            if (i != corrente)
                disegna(p, i);
        if (corrente >= 0)
            disegna(p, corrente);
    }

private:
    bool entrano(const QFont& f) const {
        const QFontMetrics m(f);
        for (int i = 0; i < count(); ++i) {
            const QRect area = areaTesto(QRect(QPoint(0, 0), m_scheda));
            const QRect usata = m.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, tabText(i));
            if (!area.contains(usata))
                return false;
        }
        return true;
    }

    void disegna(QStylePainter& p, int i) {
        QStyleOptionTab opzione;
        initStyleOption(&opzione, i);
        const QString testo = opzione.text;
        opzione.text.clear();
        p.drawControl(QStyle::CE_TabBarTab, opzione);
        p.drawItemText(areaTesto(tabRect(i)), Qt::AlignCenter | Qt::TextWordWrap, opzione.palette,
                       opzione.state.testFlag(QStyle::State_Enabled), testo, QPalette::WindowText);
    }

    QSize m_scheda;
};

// The tabbed container of the sheet, with its row of equal tabs.
class Schede : public QTabWidget {
public:
    Schede(int numero, int larghezza, QWidget* genitore) : QTabWidget(genitore) {
        // A few pixels of the container's width go to its frame.
        m_riga = new RigaDiSchede((px(larghezza) - 8) / numero, px(AltezzaSchede), this);
        setTabBar(m_riga);
    }
    RigaDiSchede* riga() const { return m_riga; }

private:
    RigaDiSchede* m_riga = nullptr;
};

QStringList colonneParametri() {
    QStringList colonne;
    for (int n = 1; n <= NumeroParametri; ++n)
        colonne << QStringLiteral("p%1").arg(n);
    return colonne;
}

} // namespace

frmParametri::frmParametri(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, QWidget* parent)
    // Opened by the other sheets too, it centres on the screen rather than on one of them.
    : FinestraFoglio({std::nullopt, "i parametri", "i parametri"}, archivio, stato, messaggi, nullptr,
                     parent) {
    costruisci();
    completa();
}

// How a message names field txtN: by its parameter's caption and tab.
QString frmParametri::nomeCampo(const QString& campo) const {
    return Parametri::nomeLeggibile(campo.mid(3).toInt());
}

void frmParametri::costruisci() {
    setObjectName(QStringLiteral("frmParametri"));
    setWindowTitle(QStringLiteral("Parametri"));
    // The sheet's own font: the tab captions, the note and the buttons use it.
    setFont(carattere(8.25));
    finestraFissa(this, 11640, 7515);

    int etichette = 0;
    // A label beside a field. Widths reach the next control, so a caption too long for one
    // line wraps instead of running under the field.
    auto scritta = [&](QWidget* pagina, const QString& testo, int l, int t, int w, int h, double punti,
                       bool corsivo = false) {
        QLabel* e = etichetta(pagina, QStringLiteral("Label%1").arg(++etichette), testo, l, t, w, h);
        e->setFont(carattere(punti, false, corsivo));
        e->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        e->setWordWrap(true);
        return e;
    };
    auto parametro = [&](QWidget* pagina, int n, int l, int t, int w, int h, double punti) {
        QLineEdit* c = campo(pagina, QStringLiteral("txt%1").arg(n), l, t, w, h);
        c->setFont(carattere(punti));
        // The designed contents: the default rate, in the user's number format.
        c->setText(Numeri::localizza(Parametri::descrizione(n).predefinito));
        return c;
    };

    auto* schede = new Schede(9, 11055, this);
    m_schede = schede;
    schede->setObjectName(QStringLiteral("SSTab1"));
    schede->setGeometry(rettangolo(360, 360, 11055, 5775));
    int numeroPagina = 0;
    auto nuovaPagina = [&](const char* titolo) {
        return pagina(schede, QStringLiteral("Scheda%1").arg(++numeroPagina), QString::fromUtf8(titolo));
    };

    // Milling: three bands, each a height limit and its rate.
    QWidget* fresatura = nuovaPagina("Fresatura");
    const int righeFresatura[] = {1320, 2040, 2760};
    for (int i = 0; i < 3; ++i) {
        const int t = righeFresatura[i];
        scritta(fresatura, QStringLiteral("Altezza fino a "), 360, t, 1020, 720, 13.5);
        parametro(fresatura, 1 + i, 1440, t, 735, 480, 13.5);
        scritta(fresatura, QStringLiteral("mm "), 2280, t, 1140, 480, 13.5);
        scritta(fresatura, QStringLiteral("Costo della fresatura"), 3480, t, 2820, 720, 13.5);
        parametro(fresatura, 4 + i, 6360, t, 975, 480, 13.5);
        scritta(fresatura, QStringLiteral("€/dm3"), 7920, t, 1500, 480, 13.5);
    }

    // The single-rate tabs: an italic caption, one large field, its unit.
    struct Singola {
        const char* titolo;
        int campo;
        int sinistra; // the caption's left edge
        int alto;     // the caption's top
        int altoUnita;
        const char* unita;
    };
    const Singola singole[] = {
        {"Tornitura", 7, 2040, 1920, 1800, "€/dm3"},
        {"Finitura", 8, 2520, 1920, 1830, "€/dm2"},
        {"Elettroerosione", 9, 1440, 1950, 1830, "€/ora"},
        {"Trapanatura", 10, 1920, 1950, 1830, "€/dm3"},
    };
    auto paginaSingola = [&](const Singola& s) {
        QWidget* p = nuovaPagina(s.titolo);
        scritta(p, QString::fromUtf8(Parametri::descrizione(s.campo).didascalia), s.sinistra, s.alto,
                5040 - 60 - s.sinistra, 1200, 13.5, true);
        parametro(p, s.campo, 5040, 1680, 1455, 675, 24);
        scritta(p, QString::fromUtf8(s.unita), 6720, s.altoUnita, 3000, 600, 18);
    };
    for (const Singola& s : singole)
        paginaSingola(s);

    // The two steels: density and price per kg.
    for (const auto& [titolo, densita] :
         {std::pair{"Materiali stampo", 11}, std::pair{"Materili portastampo", 13}}) {
        QWidget* p = nuovaPagina(titolo);
        scritta(p, QStringLiteral("Densità"), 600, 1470, 3420, 720, 13.5, true);
        parametro(p, densita, 4080, 1200, 1455, 675, 24);
        scritta(p, QStringLiteral("Kg/dm3"), 5760, 1350, 3000, 600, 18);
        scritta(p, QStringLiteral("Costo per unità di massa"), 600, 2550, 3420, 720, 13.5, true);
        parametro(p, densita + 1, 4080, 2280, 1455, 675, 24);
        scritta(p, QStringLiteral("€/Kg"), 5760, 2430, 3000, 600, 18);
    }

    // Standard parts: four prices and the two parting-line coefficients.
    QWidget* normalizzati = nuovaPagina("Normalizzati");
    const int righeNormalizzati[] = {840, 1560, 2280, 3000, 3720, 4440};
    for (int i = 0; i < 6; ++i) {
        const int n = 15 + i, t = righeNormalizzati[i];
        scritta(normalizzati, QString::fromUtf8(Parametri::descrizione(n).didascalia), 960, t, 6060, 480,
                13.5);
        parametro(normalizzati, n, 7080, t, 975, 480, 13.5);
        if (i < 4)
            scritta(normalizzati, QStringLiteral("€"), 8280, t + 120, 600, 360, 13.5);
    }
    const QString nota = QStringLiteral("N.B. : I costi sono compresi del costo della lavorazione");
    // The note keeps its place; it widens only when the font at hand needs more room than
    // the design's 4695 twips, so that it is never cut off.
    const int larghezzaNota =
        std::max(4695, (QFontMetrics(font()).horizontalAdvance(nota) + 4) * TwipsPerPixel);
    QLabel* etichettaNota = etichetta(normalizzati, QStringLiteral("Label%1").arg(++etichette), nota, 240,
                                      5280, larghezzaNota, 255);
    etichettaNota->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    paginaSingola({"Progettazione ", 21, 1200, 1920, 1830, "€/ora"});

    schede->riga()->adattaCarattere();
    schede->setCurrentIndex(0);

    pulsanteConferma(QRect(6960, 6720, 2175, 615));
    QPushButton* annulla =
        pulsante(this, QStringLiteral("Command9"), QStringLiteral("&Annulla"), 9360, 6720, 2055, 615);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmParametri::carica() {
    // Kept for the confirm, which then respects another program's change of the rates.
    const auto letta = m_riga.caricaParametri(m_stato.CodiceModello);
    if (!letta) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere i parametri: %1 !").arg(letta.errore()));
        return false;
    }
    if (letta->has_value()) {
        Riga riga;
        for (int i = 0; i < NumeroParametri; ++i)
            riga.insert(QStringLiteral("p%1").arg(i + 1), (*letta)->p[size_t(i)]);
        Campi::mostra(this, riga);
    }
    m_schede->setCurrentIndex(0);
    return true;
}

std::optional<FinestraFoglio::DaSalvare> frmParametri::prepara() {
    DaSalvare daSalvare;
    if (const auto guasto = Campi::riga(Campi::leggi(this), colonneParametri(), daSalvare.riga)) {
        segnala(*guasto);
        return std::nullopt;
    }
    return daSalvare;
}

Esito<bool> frmParametri::salva(const Riga& riga) {
    RigaParametri parametri;
    parametri.codice = m_stato.CodiceModello;
    for (int i = 0; i < NumeroParametri; ++i)
        parametri.p[size_t(i)] = riga.value(QStringLiteral("p%1").arg(i + 1));
    return m_riga.salvaParametri(parametri);
}

} // namespace offertix
