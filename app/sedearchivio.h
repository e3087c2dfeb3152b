#pragma once
// SedeArchivio: where the register lives, decided once at start before anything is opened.
//   1. A file named on the command line (--archivio), relative to the directory the program
//      was started in; a folder stands for the "Offertix.mdb" in it.
//   2. Otherwise the copy beside the executable, as long as the program is not installed in a
//      system layout (bin/ with share/offertix/ beside it) and that folder can be written: a
//      copy unpacked in a folder of its own keeps its data with it.
//   3. Otherwise the user's data folder (QStandardPaths::AppDataLocation, on Linux
//      ~/.local/share/Offertix), created here when missing.
// What follows the register (the Access conversion, the rules for an unusable file, a settings
// file) works in the folder chosen here. A failure comes back as a text for the user; a
// register that is a symbolic link to nothing is refused with its reason, never created where
// the link points.
//
// A shop's PostgreSQL server takes the place of the file when one is named (see server()):
// the variable OFFERTIX_DATABASE, which wins, or the key "database" of Offertix.ini beside
// the executable, each a libpq connection string. --archivio still opens the file it names.

#include "core/esito.h"
#include "store/collegamento.h"

#include <QString>
#include <functional>
#include <optional>

namespace offertix {

struct Sede {
    QString cartella; // absolute
    QString nome;     // the register's file name in cartella
    QString percorso() const;
};

namespace SedeArchivio {

// Whether a new file can be created in cartella. The real check tries it: permissions, a
// read-only mount, ACLs and root's rights all give their own answer.
using Scrivibile = std::function<bool(const QString& cartella)>;
bool cartellaScrivibile(const QString& cartella);

// Whether cartellaProgramma is the bin/ folder of an installed program (/usr/bin with
// /usr/share/offertix beside it), whose folder is no place for data even where it can be
// written (as root).
bool installato(const QString& cartellaProgramma);

// The user's data folder (after the application's name, "Offertix" as main() sets it), not
// created; an error when there is no home to put it in.
Esito<QString> cartellaDati();

// The place of the register, by the rules above. richiesto is the --archivio path, empty when
// none was given.
Esito<Sede> scegli(const QString& cartellaProgramma, const QString& richiesto,
                   const Scrivibile& scrivibile = cartellaScrivibile);

// The settings file beside the executable that may name a server.
inline constexpr const char* NomeImpostazioni = "Offertix.ini";

// The server named by OFFERTIX_DATABASE or by Offertix.ini in cartellaProgramma; nullopt when
// neither names one (the file, as without settings). A string that names a password, or that
// libpq cannot read, is refused with a message for the user.
Esito<std::optional<Collegamento>> server(const QString& cartellaProgramma);

} // namespace SedeArchivio
} // namespace offertix
