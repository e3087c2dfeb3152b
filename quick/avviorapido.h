#pragma once
// How a quick quote starts: the part files chosen in a dialog or dropped on the main window,
// then one file's window (frmPreventivoRapido) or, for several, the list (frmPreventiviRapidi),
// each read and priced before it is shown.

#include "quick/seguitorapido.h"

#include <QList>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace offertix {

class Archivio;
class Messaggi;
namespace cad {
class MisuratoreRapido;
}

namespace AvvioRapido {

// Whether a file's name ends as a part file's does (.step .stp .igs .iges .brep, any case).
bool fileDiParte(const QString& file);
// The local part files among the dropped addresses, in their order.
QStringList fileDiParti(const QList<QUrl>& indirizzi);
// One or more part files chosen in the dialog "dlgPreventivoRapido"; empty when none.
QStringList scegli(QWidget* genitore);

// The window for the files, read and priced, not yet shown; nullptr when there is nothing to
// show (no file, the first reading stopped, no reader: then after a message).
QWidget* apri(const QStringList& file, Archivio& archivio, Messaggi& messaggi,
              cad::MisuratoreRapido* misuratore, const SeguitoRapido& seguito);

} // namespace AvvioRapido
} // namespace offertix
