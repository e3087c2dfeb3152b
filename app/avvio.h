#pragma once
// Avvio: the program's start up to an open database. The file ("Offertix.mdb" unless the
// command line names another) is opened by its bare name in the folder SedeArchivio chose; an
// Access file left by the program this one replaces is offered for conversion first.
//
// Promises: either the open register comes back, or nullptr after one message that says why,
// and then the program is to end; a file that cannot be used is left byte for byte as it was,
// or the message says what SQLite did to it first.

#include "import/conversione.h"
#include "store/apertura.h"
#include "store/archivio.h"

#include <QString>
#include <functional>
#include <memory>

namespace offertix {

class Messaggi;
struct Collegamento;

namespace Avvio {

inline constexpr const char* NomeFile = "Offertix.mdb";

// Makes cartella the current directory and opens nome there (created with its tables when
// missing). importatore is the path of offertix-import, run when an Access file is converted.
// Once open, the file is watched (sorveglia) and the program ends with exit code 1 when it
// turns out damaged.
// With verifica InDisparte the file's quick check runs beside the program's start (see
// Apertura::apri): a file it finds damaged is reported as damage met during the session, and
// the main window's list comes from the opening when it has been read.
// attesa is told how long a conversion runs, and may stop it (Conversione::prepara).
std::unique_ptr<Apertura> apri(const QString& cartella, Messaggi& messaggi, const QString& importatore,
                               const QString& nome = QString::fromLatin1(NomeFile),
                               Archivio::Verifica verifica = Archivio::Verifica::Subito,
                               const Conversione::Attesa& attesa = {});
// As apri, checking the file at once: the register alone.
std::unique_ptr<Archivio> apriArchivio(const QString& cartella, Messaggi& messaggi,
                                       const QString& importatore,
                                       const QString& nome = QString::fromLatin1(NomeFile));

// Connects to the register on the server. When the server cannot be reached or its tables
// cannot serve, one message says why (libpq's reason included) and nullptr comes back: the
// program is to end, and nothing was created.
std::unique_ptr<Apertura> apriServer(const Collegamento& server, Messaggi& messaggi);

// When the file turns out damaged during a session, every write is already refused; this says
// so once, from the event loop, and then calls chiudi.
void sorveglia(Archivio& archivio, Messaggi& messaggi, std::function<void()> chiudi);

} // namespace Avvio
} // namespace offertix
