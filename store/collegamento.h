#pragma once
// Collegamento: a PostgreSQL server named by a libpq connection string ("host=… dbname=…
// user=…", or "service=…" with the user's service file), read by libpq's own parser.
//
// Promises: a string that names a password is refused, so that no password lives in the
// program's settings (libpq's password file, a service file or the server's own
// authentication supply it); a string libpq cannot read is refused with libpq's reason.

#include "core/esito.h"

#include <QString>

namespace offertix {

struct Collegamento {
    QString stringa; // as given, handed to libpq unchanged
    QString nome;    // what the title bar shows: the service, else database@host

    // Reads a connection string; an Italian reason when it cannot be used.
    static Esito<Collegamento> leggi(const QString& stringa);
};

} // namespace offertix
