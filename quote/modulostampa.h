#pragma once
// The module offertix-stampa.so: all of the quote that needs Qt PrintSupport (the printer, the
// system's print dialog and print preview) or Qt SVG (an SVG logo drawn as vector paths).
// ModuloStampa loads it at the first print, preview or SVG logo, so that a start maps neither
// library. On Windows the same functions are linked into the program.
//
// Promises: each function does what the quote did with those classes directly; nothing here
// keeps state of its own.

#include <QtGlobal>
#include <functional>

class QByteArray;
class QPageLayout;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QRectF;
class QSizeF;
class QString;
class QSvgRenderer;
class QWidget;

// The functions by name, as the loader takes them, each with its type.
#define OFFERTIX_FUNZIONI_STAMPA(X)                                                                    \
    /* A high-resolution printer on the page layout, the document named nome; owned by the caller */ \
    X(QPrinter*, offertix_stampa_stampante, (const QPageLayout& pagina, const QString& nome))          \
    X(void, offertix_stampa_elimina, (QPrinter * stampante))                                          \
    /* The printer as the paged device the document paints on */                                      \
    X(QPagedPaintDevice*, offertix_stampa_dispositivo, (QPrinter * stampante))                         \
    /* The system's print dialog on the printer: true when the user chose to print */                 \
    X(bool, offertix_stampa_dialogo, (QWidget * finestra, QPrinter& stampante))                       \
    /* The print preview of what disegna paints, on a printer of that page layout */                  \
    X(void, offertix_stampa_anteprima,                                                                 \
      (QWidget * finestra, const QPageLayout& pagina, const std::function<void(QPrinter*)>& disegna)) \
    /* An SVG drawing of those bytes with a view box, owned by the caller; null when it is none */    \
    X(QSvgRenderer*, offertix_svg_leggi, (const QByteArray& dati))                                    \
    X(void, offertix_svg_elimina, (QSvgRenderer * svg))                                               \
    /* Its size in CSS pixels: its own, else its view box's */                                        \
    X(void, offertix_svg_misura, (const QSvgRenderer* svg, QSizeF& pixel))                            \
    X(void, offertix_svg_disegna, (QSvgRenderer * svg, QPainter& pittore, const QRectF& dove))

#if defined(Q_OS_WIN)
#define OFFERTIX_ESPORTA_STAMPA
#else
#define OFFERTIX_ESPORTA_STAMPA Q_DECL_EXPORT
#endif

#define OFFERTIX_DICHIARA_STAMPA(tipo, nome, argomenti) extern "C" OFFERTIX_ESPORTA_STAMPA tipo nome argomenti;
OFFERTIX_FUNZIONI_STAMPA(OFFERTIX_DICHIARA_STAMPA)
#undef OFFERTIX_DICHIARA_STAMPA
