#pragma once
// Riprezzo: one model's last revision re-priced. Its frozen sheets are computed again at the
// rates given and stored as a confirm of every sheet would store them: the three sheet rows, then
// the summary with a revision marked as a re-pricing of the revision it started from, all in one
// transaction. When another program deleted the model or confirmed it again meanwhile, nothing
// is written and the answer says so.

#include "core/esito.h"
#include "core/righe.h"

namespace offertix {

class Archivio;

namespace Riprezzo {

enum class Esito { Fatto, Saltato }; // Saltato: the model is gone or its last revision moved on

// Revision `revisione` of the model (meant to be its last) at the rates.
offertix::Esito<Esito> modello(Archivio& archivio, qint32 codice, int revisione,
                               const RigaParametri& tariffe);

} // namespace Riprezzo

} // namespace offertix
