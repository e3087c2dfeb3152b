#pragma once
// Moving a window's field texts to and from what the calculations and the store work on,
// and telling the user about a failure: the message, the field's tab in front, the focus.

#include "core/calcolo.h"
#include "core/campofoglio.h"
#include "core/righe.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace offertix {

class Messaggi;

namespace Campi {

// The texts of every QLineEdit of the window whose objectName begins with "txt".
Testi leggi(const QWidget* finestra);
// Writes back each text that differs from the field's.
void scrivi(QWidget* finestra, const Testi& testi);

// The stored row from the fields: column vN from field txtN, for the given columns ("v1" ...).
// An empty text stores NULL; the first field whose text is not a number comes back as a
// Guasto, and then nothing is to be stored.
std::optional<Guasto> riga(const Testi& testi, const QStringList& colonne, Riga& riga);
// Shows a stored row: each column's number, in the general form, into field txtN; an empty
// column shows an empty field.
void mostra(QWidget* finestra, const Riga& riga);
// The same for a sheet, by its field table: each field's column. A column the row does not hold
// leaves its field as it is.
std::optional<Guasto> riga(const Testi& testi, const TabellaCampi& tabella, Riga& riga);
void mostra(QWidget* finestra, const TabellaCampi& tabella, const Riga& riga);

// How a window names its field in a message, e.g. «% Vol Fresato» ("Sgrossatura", "Lavorazioni
// punzone"); given the field's objectName.
using NomeCampo = std::function<QString(const QString& campo)>;

// The message for a failure of a calculation or a store. An offending text is quoted short
// (40 characters at most) and with its control characters made visible.
QString testo(const Guasto& guasto, const NomeCampo& nome);
// Shows the message, brings the field's tab page to the front and gives the field the focus.
void segnala(Messaggi& messaggi, QWidget* finestra, const Guasto& guasto, const NomeCampo& nome);
// Brings the page that holds the control to the front, at every level of tabs, and focuses it.
void mettiAFuoco(QWidget* controllo);

} // namespace Campi
} // namespace offertix
