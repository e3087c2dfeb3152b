#include "store/clientepg.h"

#include <QLibrary>
#include <type_traits>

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
    // Never unloaded: the driver's connections and the results read here live on it.
    QLibrary l(libreria);
    if (!l.load())
        return Errore{
            QStringLiteral("la libreria del client PostgreSQL (%1, pacchetto %2) non si può caricare: %3")
                .arg(libreria, QLatin1String(Pacchetto), l.errorString())};
    QString mancante;
    const auto prendi = [&](auto& funzione, const char* nome) {
        funzione = reinterpret_cast<std::remove_reference_t<decltype(funzione)>>(l.resolve(nome));
        if (!funzione && mancante.isEmpty())
            mancante = QLatin1String(nome);
    };
    ClientePg f{};
    prendi(f.PQconninfoParse, "PQconninfoParse");
    prendi(f.PQconninfoFree, "PQconninfoFree");
    prendi(f.PQfreemem, "PQfreemem");
    prendi(f.PQstatus, "PQstatus");
    prendi(f.PQexecParams, "PQexecParams");
    prendi(f.PQresultStatus, "PQresultStatus");
    prendi(f.PQresultErrorField, "PQresultErrorField");
    prendi(f.PQerrorMessage, "PQerrorMessage");
    prendi(f.PQntuples, "PQntuples");
    prendi(f.PQgetvalue, "PQgetvalue");
    prendi(f.PQgetlength, "PQgetlength");
    prendi(f.PQclear, "PQclear");
    if (!mancante.isEmpty())
        return Errore{QStringLiteral("la libreria del client PostgreSQL (%1) non ha la funzione %2: "
                                     "il pacchetto %3 installato è troppo vecchio")
                          .arg(libreria, mancante, QLatin1String(Pacchetto))};
    return f;
}

Esito<const ClientePg*> ClientePg::carica() {
    static const Esito<ClientePg> caricato = caricaDa(libreriaPredefinita());
    if (!caricato)
        return Errore{caricato.errore()};
    return &*caricato;
}

} // namespace offertix
