#pragma once
// Storing a quick quote: a new model at the next free code with, in the same transaction, the
// three sheets' rows and the summary as their confirms store them, the summary's revision
// marked as a quick quote's. All of it reaches the register or none of it.

#include "core/esito.h"
#include "quick/calcolorapido.h"

#include <QString>

namespace offertix {

class Archivio;

namespace Rapido {

// The code of the new model. Without a quote (nullptr) only the model is stored. Fails with
// the reason, nothing stored, when no code is free or a write fails.
Esito<qint32> registra(Archivio& archivio, const QString& descrizione, const Preventivo* preventivo);

// The description a part file gives its model: the file's name without its extension.
QString descrizioneDi(const QString& file);

} // namespace Rapido
} // namespace offertix
