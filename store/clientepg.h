#pragma once
// ClientePg: libpq, the PostgreSQL client library, as the store uses it: one call per function
// of libpq the store needs, under libpq's own names and types. Its one back end loads libpq at
// the first use of a server instead of with the program (made by carica() or caricaDa(), the
// factories, as the CAD chain is made by its loader), so a register on a file never maps it,
// nor what it pulls in (Kerberos, LDAP, SASL, TLS...), which is most of the libraries a start-up
// would otherwise load. Qt's PostgreSQL driver loads the same library when it connects, so on a
// server the functions behind these calls are the driver's own.
//
// Promises: every call is libpq's function unchanged, and may be made from any thread that
// libpq allows it from; when the library cannot be loaded, or lacks one of the functions, an
// Italian reason names it and the package that holds it.

#include "core/esito.h"

#include <libpq-events.h>
#include <libpq-fe.h>

#include <QString>
#include <memory>

namespace offertix {

class ClientePg {
public:
    virtual ~ClientePg() = default;

    // The connection string.
    virtual PQconninfoOption* PQconninfoParse(const char* stringa, char** motivo) const = 0;
    virtual void PQconninfoFree(PQconninfoOption* opzioni) const = 0;
    virtual void PQfreemem(void* memoria) const = 0;
    // The connection.
    virtual ConnStatusType PQstatus(const PGconn* c) const = 0;
    virtual PGTransactionStatusType PQtransactionStatus(const PGconn* c) const = 0;
    virtual int PQsocket(const PGconn* c) const = 0;
    virtual char* PQerrorMessage(const PGconn* c) const = 0;
    virtual int PQregisterEventProc(PGconn* c, PGEventProc procedura, const char* nome,
                                    void* passaggio) const = 0;
    // Statements and their results.
    virtual PGresult* PQexecParams(PGconn* c, const char* comando, int parametri, const Oid* tipi,
                                   const char* const* valori, const int* lunghezze, const int* formati,
                                   int formatoRisultato) const = 0;
    virtual ExecStatusType PQresultStatus(const PGresult* r) const = 0;
    virtual char* PQresultErrorField(const PGresult* r, int campo) const = 0;
    virtual int PQntuples(const PGresult* r) const = 0;
    virtual char* PQgetvalue(const PGresult* r, int riga, int colonna) const = 0;
    virtual int PQgetlength(const PGresult* r, int riga, int colonna) const = 0;
    virtual void PQclear(PGresult* r) const = 0;

    // The library the program uses (libpq.so.5), loaded and resolved once for the process;
    // the same reason every time when it cannot be.
    static Esito<const ClientePg*> carica();
    // A client over the library of that name or path, a load of its own (the tests name one
    // that does not exist).
    static Esito<std::unique_ptr<ClientePg>> caricaDa(const QString& libreria);
};

} // namespace offertix
