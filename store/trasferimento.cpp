// Archivio::trasferisciIn: a register copied between a file and a server, either way.

#include "store/archivio.h"
#include "store/archiviointerno.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace offertix {

Esito<QList<std::pair<QString, qint64>>>
Archivio::trasferisciIn(Archivio& destinazione,
                        const std::function<void(const QString& tabella, qint64 righe)>& avanzamento) const {
    // Every table as it will stay: what the opening may still have to migrate first.
    attendiVerifica();
    const auto presenti = destinazione.contaModelli();
    if (!presenti)
        return Errore{presenti.errore()};
    if (*presenti > 0)
        return Errore{
            QStringLiteral("la destinazione contiene già %1 modelli: il trasferimento va fatto in un "
                           "registro vuoto")
                .arg(*presenti)};
    const QSqlDatabase da = QSqlDatabase::database(m_connessione, false);
    const QSqlDatabase a = QSqlDatabase::database(destinazione.m_connessione, false);
    // A server's text cannot hold the character NUL, which a file's may: such a text is
    // named before anything is sent, rather than failing midway with the server's SQL.
    if (m_motore->testoConNul() && !destinazione.m_motore->testoConNul()) {
        for (const QString& tabella : tabelleDelProgramma()) {
            const auto sorgente = trovaTabella(*m_motore, da, tabella);
            if (!sorgente)
                return Errore{sorgente.errore()};
            QStringList testi;
            for (auto c = sorgente->tipi.cbegin(); c != sorgente->tipi.cend(); ++c)
                if (c.value().contains(QLatin1String("TEXT"), Qt::CaseInsensitive) ||
                    c.value().contains(QLatin1String("CHAR"), Qt::CaseInsensitive))
                    testi << c.key();
            if (sorgente->genere.isEmpty() || testi.isEmpty())
                continue;
            const bool perModello = sorgente->tipi.contains(QStringLiteral("codice"));
            QSqlQuery& leggi =
                istruzione(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
                               .arg(perModello ? QStringLiteral("codice") : QStringLiteral("NULL"),
                                    testi.join(QStringLiteral(", ")), tabella, m_motore->ordine()));
            if (!esegui(leggi))
                return errore(leggi);
            for (qint64 riga = 1; leggi.next(); ++riga)
                for (int i = 0; i < testi.size(); ++i)
                    if (leggi.value(i + 1).toString().contains(QChar(0))) {
                        const QString dove =
                            perModello ? QStringLiteral("il modello %1").arg(leggi.value(0).toString())
                                       : QStringLiteral("la riga %1").arg(riga);
                        leggi.finish();
                        return Errore{QStringLiteral("nella tabella %1, colonna %2, %3 ha un testo con il "
                                                     "carattere nullo (NUL), che il server non accetta: va "
                                                     "tolto nel registro di partenza")
                                          .arg(tabella, testi[i], dove)};
                    }
            leggi.finish();
        }
    }
    QList<std::pair<QString, qint64>> copiate;
    const auto esito = destinazione.inTransazione([&]() -> Esito<void> {
        // Checked again inside the transaction: another program may have added a model since.
        const auto ancora = destinazione.contaModelli();
        if (!ancora)
            return Errore{ancora.errore()};
        if (*ancora > 0)
            return Errore{QStringLiteral("un altro programma ha appena aggiunto modelli alla destinazione")};
        for (const QString& tabella : tabelleDelProgramma()) {
            const auto sorgente = trovaTabella(*m_motore, da, tabella);
            if (!sorgente)
                return Errore{sorgente.errore()};
            const auto bersaglio = trovaTabella(*destinazione.m_motore, a, tabella);
            if (!bersaglio)
                return Errore{bersaglio.errore()};
            if (sorgente->genere.isEmpty() || bersaglio->genere.isEmpty())
                continue;
            // The columns both have, the order column aside: the target keeps its own order,
            // which the rows, added in the source's order, follow.
            QStringList colonne;
            for (auto c = sorgente->tipi.cbegin(); c != sorgente->tipi.cend(); ++c)
                if (c.key() != QLatin1String("ordine") && bersaglio->tipi.contains(c.key()))
                    colonne << c.key();
            if (colonne.isEmpty())
                continue;
            QSqlQuery& leggi =
                istruzione(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                               .arg(colonne.join(QStringLiteral(", ")), tabella, m_motore->ordine()));
            if (!esegui(leggi))
                return errore(leggi);
            // A table with a row per model keeps its unique code: the target refuses a
            // duplicate, which a sound source never holds.
            const QStringList segnaposti(colonne.size(), QStringLiteral("?"));
            QSqlQuery& scrivi = destinazione.istruzione(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(tabella, colonne.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", "))));
            qint64 righe = 0;
            QVariantList valori;
            valori.resize(colonne.size());
            if (avanzamento)
                avanzamento(tabella, 0);
            while (leggi.next()) {
                for (int i = 0; i < colonne.size(); ++i)
                    valori[i] = leggi.value(i);
                if (!destinazione.esegui(scrivi, valori)) {
                    const Errore e{QStringLiteral("tabella %1, riga %2: %3")
                                       .arg(tabella)
                                       .arg(righe + 1)
                                       .arg(destinazione.errore(scrivi).testo)};
                    leggi.finish();
                    return e;
                }
                ++righe;
                if (avanzamento && righe % 1000 == 0)
                    avanzamento(tabella, righe);
            }
            const bool letta = !leggi.lastError().isValid();
            const Errore motivo = letta ? Errore{} : errore(leggi);
            leggi.finish();
            if (!letta)
                return Errore{QStringLiteral("tabella %1: %2").arg(tabella, motivo.testo)};
            if (avanzamento && righe % 1000 != 0)
                avanzamento(tabella, righe);
            copiate.append({tabella, righe});
        }
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return copiate;
}

} // namespace offertix
