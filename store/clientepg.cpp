#include "store/clientepg.h"

#include "core/libreriacaricata.h"

namespace offertix {

namespace {

// The library's file as the system's loader finds it.
QString libreriaPredefinita() {
#ifdef Q_OS_WIN
    return QStringLiteral("libpq");
#else
    return QStringLiteral("libpq.so.5");
#endif
}

const char* const Pacchetto = "libpq5";

} // namespace

Esito<ClientePg> ClientePg::caricaDa(const QString& libreria) {
    LibreriaCaricata l(libreria, QStringLiteral("la libreria del client PostgreSQL"), Pacchetto);
    if (auto caricata = l.carica(); !caricata)
        return Errore{caricata.errore()};
    ClientePg f{};
    l.prendi(f.PQconninfoParse, "PQconninfoParse");
    l.prendi(f.PQconninfoFree, "PQconninfoFree");
    l.prendi(f.PQfreemem, "PQfreemem");
    l.prendi(f.PQstatus, "PQstatus");
    l.prendi(f.PQexecParams, "PQexecParams");
    l.prendi(f.PQresultStatus, "PQresultStatus");
    l.prendi(f.PQresultErrorField, "PQresultErrorField");
    l.prendi(f.PQerrorMessage, "PQerrorMessage");
    l.prendi(f.PQntuples, "PQntuples");
    l.prendi(f.PQgetvalue, "PQgetvalue");
    l.prendi(f.PQgetlength, "PQgetlength");
    l.prendi(f.PQclear, "PQclear");
    l.prendi(f.PQtransactionStatus, "PQtransactionStatus");
    l.prendi(f.PQsocket, "PQsocket");
    l.prendi(f.PQregisterEventProc, "PQregisterEventProc");
    if (auto tutte = l.completa(); !tutte)
        return Errore{tutte.errore()};
    return f;
}

Esito<const ClientePg*> ClientePg::carica() {
    static const Esito<ClientePg> caricato = caricaDa(libreriaPredefinita());
    if (!caricato)
        return Errore{caricato.errore()};
    return &*caricato;
}

} // namespace offertix
