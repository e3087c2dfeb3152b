#pragma once
// ClientePg: libpq, the PostgreSQL client library, loaded at the first use of a server instead
// of with the program. A register on a file never maps it, nor what it pulls in (Kerberos,
// LDAP, SASL, TLS...), which is most of the libraries a start-up would otherwise load. Qt's
// PostgreSQL driver loads the same library when it connects, so on a server the functions here
// are the driver's own.
//
// Promises: the functions come from libpq unchanged (its header still gives the types); when
// the library cannot be loaded, or lacks one of them, an Italian reason names it and the
// package that holds it.

#include "core/esito.h"

#include <libpq-events.h>
#include <libpq-fe.h>

#include <QString>

namespace offertix {

struct ClientePg {
    decltype(&::PQconninfoParse) PQconninfoParse;
    decltype(&::PQconninfoFree) PQconninfoFree;
    decltype(&::PQfreemem) PQfreemem;
    decltype(&::PQstatus) PQstatus;
    decltype(&::PQexecParams) PQexecParams;
    decltype(&::PQresultStatus) PQresultStatus;
    decltype(&::PQresultErrorField) PQresultErrorField;
    decltype(&::PQerrorMessage) PQerrorMessage;
    decltype(&::PQntuples) PQntuples;
    decltype(&::PQgetvalue) PQgetvalue;
    decltype(&::PQgetlength) PQgetlength;
    decltype(&::PQclear) PQclear;
    decltype(&::PQtransactionStatus) PQtransactionStatus;
    decltype(&::PQsocket) PQsocket;
    decltype(&::PQregisterEventProc) PQregisterEventProc;

    // The library the program uses (libpq.so.5), loaded and resolved once for the process;
    // the same reason every time when it cannot be.
    static Esito<const ClientePg*> carica();
    // The functions out of the library of that name or path, a load of its own (the tests name
    // one that does not exist).
    static Esito<ClientePg> caricaDa(const QString& libreria);
};

} // namespace offertix
