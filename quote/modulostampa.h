#pragma once
// ModuloStampa: all of the quote that needs Qt PrintSupport (the printer, the system's print
// dialog and print preview) or Qt SVG (an SVG logo drawn as vector paths), as one interface.
// Its one implementation lives in the module offertix-stampa.so, which crea(), the factory,
// loads at the first print, preview or SVG logo instead of with the program, so that a start
// maps neither library; as the CAD chain is made by its loader. On Windows the implementation
// is linked into the program.
//
// Promises: each call does what the quote did with those classes directly, and keeps no state
// of its own. A module that cannot be loaded gives an Italian reason naming its file and the
// loader's reason; it is tried again at the next crea() (a module installed meanwhile is then
// taken). Once loaded it is never unloaded: printers and drawings made by it live on its code.

#include "core/esito.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class QByteArray;
class QPageLayout;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QRectF;
class QSizeF;
class QSvgRenderer;
class QWidget;

namespace offertix {

class ModuloStampa {
public:
    virtual ~ModuloStampa() = default;

    // A high-resolution printer on the page layout, the document named nome; let go of with
    // elimina().
    virtual QPrinter* stampante(const QPageLayout& pagina, const QString& nome) const = 0;
    virtual void elimina(QPrinter* stampante) const = 0;
    // The printer as the paged device the document paints on.
    virtual QPagedPaintDevice* dispositivo(QPrinter* stampante) const = 0;
    // The system's print dialog on the printer: true when the user chose to print.
    virtual bool dialogo(QWidget* finestra, QPrinter& stampante) const = 0;
    // The print preview of what disegna paints, on a printer of that page layout.
    virtual void anteprima(QWidget* finestra, const QPageLayout& pagina,
                           const std::function<void(QPrinter*)>& disegna) const = 0;

    // An SVG drawing of those bytes with a view box, let go of with eliminaSvg(); null when
    // it is none.
    virtual QSvgRenderer* leggiSvg(const QByteArray& dati) const = 0;
    virtual void eliminaSvg(QSvgRenderer* svg) const = 0;
    // Its size in CSS pixels: its own, else its view box's.
    virtual QSizeF misuraSvg(const QSvgRenderer* svg) const = 0;
    virtual void disegnaSvg(QSvgRenderer* svg, QPainter& pittore, const QRectF& dove) const = 0;

    // The module's implementation, loaded once for the process at the first call that finds
    // it; the reason when it cannot be loaded.
    static Esito<const ModuloStampa*> crea();

    // The module beside the program (a build folder), else in lib/offertix/stampa beside its
    // bin folder (an installed program), else the one of the build tree the program was built
    // in. Empty on Windows, where nothing is loaded.
    static QString moduloDelProgramma();
    // Before the first load only (for the tests): the module's file to load instead.
    static void usaModulo(const QString& file);
    // Whether it has been loaded.
    static bool caricato();
};

} // namespace offertix

// The module's one entry point: its implementation, kept by the caller for the process.
#define OFFERTIX_MODULO_STAMPA "offertix_modulo_stampa"
#if defined(Q_OS_WIN)
extern "C" const offertix::ModuloStampa* offertix_modulo_stampa();
#else
extern "C" Q_DECL_EXPORT const offertix::ModuloStampa* offertix_modulo_stampa();
#endif
