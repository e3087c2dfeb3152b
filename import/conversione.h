#pragma once
// Conversione: the start-up step for an estimator whose "Offertix.mdb" is still the Access
// file of the program this one replaces. It asks whether to convert it; on "Sì" the importer
// runs as a child process, the original is kept beside it as "Offertix-Access.mdb" and the
// converted file takes its name. On "No", or when the conversion fails, it says why and the
// program is to end; the original is then byte for byte as it was. A conversion can be
// stopped while it runs: the importer is ended and nothing of it stays.

#include "core/messaggi.h"

#include <QString>
#include <functional>

namespace offertix::Conversione {

// The name the original keeps beside the converted file: "Offertix.mdb" gives
// "Offertix-Access.mdb", in the same folder.
QString percorsoOriginale(const QString& percorso);

// Called before the database is opened. true: the program goes on and opens percorso (it was
// no Access file, or it has just been converted); false: the program ends, and the reason has
// been shown through messaggi. importatore is the path of offertix-import.
// attesa, when given, is called about every 50 ms while the importer runs, with the time it
// has run in milliseconds; false stops the conversion, which then ends as a refused one. Once
// the importer has ended, and before any message, it is called once more with -1 (whatever
// it showed can go).
using Attesa = std::function<bool(qint64 trascorsi)>;
bool prepara(const QString& percorso, Messaggi& messaggi, const QString& importatore,
             const Attesa& attesa = {});

} // namespace offertix::Conversione
