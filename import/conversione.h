#pragma once
// Conversione: the start-up step for an estimator whose "Offertix.mdb" is still the Access
// file of the program this one replaces. It asks whether to convert it; on "Sì" the importer
// runs as a child process, the original is kept beside it as "Offertix-Access.mdb" and the
// converted file takes its name. On "No", or when the conversion fails, it says why and the
// program is to end; the original is then byte for byte as it was.

#include "core/messaggi.h"

#include <QString>

namespace offertix::Conversione {

// The name the original keeps beside the converted file: "Offertix.mdb" gives
// "Offertix-Access.mdb", in the same folder.
QString percorsoOriginale(const QString& percorso);

// Called before the database is opened. true: the program goes on and opens percorso (it was
// no Access file, or it has just been converted); false: the program ends, and the reason has
// been shown through messaggi. importatore is the path of offertix-import.
bool prepara(const QString& percorso, Messaggi& messaggi, const QString& importatore);

} // namespace offertix::Conversione
