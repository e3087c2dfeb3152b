#pragma once
// The look that every window shares: twips to pixels, the fonts, the sheet colours, and small
// builders that place a named control at its position in twips. Windows are laid out with
// absolute geometry, straight from the twips of their design.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace offertix {
struct Cornice;
struct Opzione;
struct Pagina;
} // namespace offertix

namespace offertix::Aspetto {

inline constexpr int TwipsPerPixel = 15;
inline constexpr int AltezzaSchede = 500; // the tab row of a tabbed container, twips

int px(int twips);
QRect rettangolo(int sinistra, int alto, int larghezza, int altezza); // twips
QSize dimensione(int larghezza, int altezza);                         // twips

// "MS Sans Serif" where present, else a close sans-serif, at the size in points.
QFont carattere(double punti, bool grassetto = false, bool corsivo = false);

inline const QColor Grigio{224, 224, 224}; // fields that a button fills
inline const QColor Rosso{255, 0, 0};      // costs
inline const QColor Blu{0, 0, 255};        // computed volumes

// Colours a field through its palette; an invalid colour keeps the default.
void colora(QWidget* controllo, const QColor& testo, const QColor& sfondo = QColor());

// Builders: the control gets its objectName, caption and place (twips, relative to parent).
QLabel* etichetta(QWidget* genitore, const QString& nome, const QString& testo, int l, int t, int w, int h);
QLineEdit* campo(QWidget* genitore, const QString& nome, int l, int t, int w, int h);
QPushButton* pulsante(QWidget* genitore, const QString& nome, const QString& testo, int l, int t, int w,
                      int h);
QGroupBox* cornice(QWidget* genitore, const QString& nome, const QString& titolo, int l, int t, int w, int h);
QRadioButton* opzione(QWidget* genitore, const QString& nome, const QString& testo, int l, int t, int w,
                      int h);
// A horizontal or vertical line from (x1, y1) to (x2, y2), twips.
QFrame* linea(QWidget* genitore, const QString& nome, int x1, int y1, int x2, int y2);
// A page of a tabbed container. Controls on it are placed with the container's coordinates
// (tab row included), as the design gives them: the builders subtract the tab row's height
// when their parent is a page made here.
QWidget* pagina(QTabWidget* schede, const QString& nome, const QString& titolo);
// The same from a sheet's field table: the name and caption it gives.
QGroupBox* cornice(QWidget* genitore, const Cornice& cornice, int l, int t, int w, int h);
QRadioButton* opzione(QWidget* genitore, const Opzione& opzione, int l, int t, int w, int h);
QWidget* pagina(QTabWidget* schede, const Pagina& pagina);

// A fixed-size top-level dialog with no minimise or maximise button and no taskbar entry;
// its client area is the size given in twips.
void finestraFissa(QWidget* finestra, int larghezza, int altezza);
// Centres a window on another window when one is given (else on the screen), as far as the
// available area of that window's screen allows: the whole window stays on it, and one larger
// than the area keeps its title bar and left edge on it.
void centra(QWidget* finestra, const QWidget* su = nullptr);
// Where centra puts a window of frame size dimensione, centred on centro, inside area.
QPoint dentro(const QRect& area, const QPoint& centro, const QSize& dimensione);

// Whether a caption is drawn whole in its label and clear of the fields, buttons and boxes
// beside it (the label's siblings).
bool didascaliaIntera(const QLabel* didascalia);
// Every caption of the window that is not drawn whole at its designed place and size gets a
// narrower face of its font (condensed, then smaller), never a new place or size.
void adattaDidascalie(QWidget* finestra);

} // namespace offertix::Aspetto
