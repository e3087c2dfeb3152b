#pragma once
// The save dialog of an export, shared by every window that exports a table: it opens in the
// user's documents with the given file name, offers XLSX and CSV, and when the typed name has
// no extension the format follows the chosen filter. An empty text: the user cancelled.

#include <QString>

class QWidget;

namespace offertix::SceltaEsportazione {

QString chiedi(QWidget* finestra, const QString& titolo, const QString& nome);

} // namespace offertix::SceltaEsportazione
