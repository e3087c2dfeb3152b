#include "store/collegamento.h"

#include <QMap>

#ifdef OFFERTIX_LIBPQ
#include "store/clientepg.h"
#endif

namespace offertix {

Esito<Collegamento> Collegamento::leggi(const QString& stringa) {
    if (stringa.trimmed().isEmpty())
        return Errore{QStringLiteral("la stringa di collegamento al server è vuota")};
#ifdef OFFERTIX_LIBPQ
    const auto caricato = ClientePg::carica();
    if (!caricato)
        return Errore{caricato.errore()};
    const ClientePg& pq = **caricato;
    char* motivo = nullptr;
    PQconninfoOption* opzioni = pq.PQconninfoParse(stringa.toUtf8().constData(), &motivo);
    if (!opzioni) {
        const QString testo = motivo ? QString::fromUtf8(motivo).trimmed() : QString();
        pq.PQfreemem(motivo);
        return Errore{QStringLiteral("la stringa di collegamento al server non è valida (%1)")
                          .arg(testo.isEmpty() ? QStringLiteral("memoria insufficiente") : testo)};
    }
    QMap<QString, QString> valori;
    for (PQconninfoOption* o = opzioni; o->keyword; ++o)
        if (o->val && *o->val)
            valori.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    pq.PQconninfoFree(opzioni);
    if (valori.contains(QStringLiteral("password")))
        return Errore{
            QStringLiteral("la stringa di collegamento al server contiene una password: Offertix "
                           "non tiene password nelle sue impostazioni. Va tolta di lì e messa nel "
                           "file delle password di PostgreSQL (~/.pgpass) o in un file dei servizi")};
    // Qt's driver passes its options with ';' turned into blanks: a value holding one would
    // reach libpq changed.
    if (stringa.contains(QLatin1Char(';')))
        return Errore{QStringLiteral("la stringa di collegamento al server contiene un punto e virgola, che "
                                     "il programma non sa passare al server")};
    Collegamento c;
    c.stringa = stringa.trimmed();
    if (valori.contains(QStringLiteral("service"))) {
        c.nome = valori.value(QStringLiteral("service"));
    } else {
        const QString db = valori.value(QStringLiteral("dbname"), valori.value(QStringLiteral("user")));
        const QString host = valori.value(QStringLiteral("host"), valori.value(QStringLiteral("hostaddr")));
        c.nome = (db.isEmpty() ? QStringLiteral("offertix") : db) + QLatin1Char('@') +
                 (host.isEmpty() ? QStringLiteral("localhost") : host);
    }
    return c;
#else
    return Errore{QStringLiteral("questa versione del programma non sa collegarsi a un server PostgreSQL")};
#endif
}

} // namespace offertix
