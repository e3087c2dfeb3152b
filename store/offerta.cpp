// Archivio's rows of the quote that leaves the program: a model's quote details (Offerta) and
// the shop's (Azienda, one row), and the tables added beside the six that hold them.

#include "store/archivio.h"
#include "store/archiviointerno.h"
#include "store/motore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace offertix {

namespace {

// A null string is bound as a typed NULL, while an empty but non-null one is stored as empty text,
// so the two stay distinct in the table.
QVariant testoOVuoto(const QString& testo) {
    return testo.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(testo);
}

// Ends the query's result on every way out of a function, early error returns included. It holds
// only a reference, so the query must outlive it.
struct Finisci {
    QSqlQuery& q;
    ~Finisci() { q.finish(); }
};

} // namespace

// Returns the names of the added tables that do not exist yet, ready for creaAggiunte; an empty
// list means there is nothing to create. A table that exists but does not fit its declaration is
// an error, not a missing one. The connection is looked up without opening it.
Esito<QStringList> Archivio::aggiunteMancanti() const {
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    QStringList mancanti;
    for (const TabellaAggiunta& t : tabelleAggiunte()) {
        const QString nome = QLatin1String(t.nome);
        // An engine whose column types bind the values, as MotoreServer's do, has every added
        // table checked, whatever the table's own flag says.
        const bool controllata = t.controllata || m_motore->tipiVincolanti();
        const auto trovata = trovaTabella(*m_motore, db, nome);
        if (!trovata) {
            // An unchecked table that cannot be read is passed over: it is not reported as
            // missing, so nothing tries to create it.
            if (controllata)
                return Errore{trovata.errore()};
            continue;
        }
        // A lookup that succeeds with no columns means the table is absent.
        if (trovata->tipi.isEmpty()) {
            mancanti << nome;
            continue;
        }
        if (!controllata)
            continue;
        // Only declared columns are required; extra ones in the table are accepted.
        for (const Colonna& c : t.colonne)
            if (!trovata->tipi.contains(c.nome))
                return Errore{QStringLiteral("nella tabella %1 manca la colonna %2").arg(nome, c.nome)};
        if (m_motore->tipiVincolanti())
            if (auto e = controllaTipi(*m_motore, nome, *trovata, t.colonne); !e)
                return Errore{e.errore()};
    }
    return mancanti;
}

// Walks the declarations rather than the given names, so tables are created in declaration order
// and an unknown name is ignored. The first failure ends the loop.
void Archivio::creaAggiunte(const QStringList& mancanti) {
    if (mancanti.isEmpty())
        return;
    const auto creazione = inTransazione([&]() -> Esito<void> {
        for (const TabellaAggiunta& t : tabelleAggiunte()) {
            if (!mancanti.contains(QLatin1String(t.nome)))
                continue;
            if (auto e = esegui(creaTabella(*m_motore, t)); !e)
                return e;
        }
        return {};
    });
    // The outcome is dropped and the caller is told nothing; calling aggiunteMancanti again shows
    // what is still absent.
    Q_UNUSED(creazione);
}

// Three outcomes: an error, an empty optional when the model has no quote details, or the row. If
// several rows share the code, the first in the engine's order is taken.
Esito<std::optional<RigaOfferta>> Archivio::caricaOfferta(qint32 codice) const {
    QSqlQuery& q = istruzione(QStringLiteral("SELECT cliente, riferimento, data, validita, note, dettagliato "
                                             "FROM Offerta WHERE codice = ? ORDER BY %1 LIMIT 1")
                                  .arg(m_motore->ordine()));
    const Finisci fine{q};
    if (!esegui(q, {codice}))
        return errore(q);
    // next() returns false both at the end of the rows and on a failure; only lastError tells them
    // apart.
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<RigaOfferta>>(errore(q))
                                       : std::optional<RigaOfferta>();
    RigaOfferta riga;
    riga.codice = codice;
    riga.cliente = q.value(0).toString();
    riga.riferimento = q.value(1).toString();
    riga.data = QDate::fromString(q.value(2).toString(), Qt::ISODate);
    // A NULL leaves the default of RigaOfferta in place instead of turning into 0.
    if (!q.value(3).isNull())
        riga.validita = q.value(3).toInt();
    riga.note = q.value(4).toString();
    // NULL counts as detailed: NULL and 1 give true, only 0 gives false.
    riga.dettagliato = q.value(5).isNull() || q.value(5).toInt() != 0;
    return std::optional<RigaOfferta>(riga);
}

Esito<void> Archivio::salvaOfferta(const RigaOfferta& riga) {
    return inTransazione([&]() -> Esito<void> {
        // Values pair with the column names below by position, so both lists must change together.
        // An invalid date is written as NULL and reads back as invalid.
        const QVariantList valori = {riga.codice,
                                     testoOVuoto(riga.cliente),
                                     testoOVuoto(riga.riferimento),
                                     riga.data.isValid() ? QVariant(riga.data.toString(Qt::ISODate))
                                                         : QVariant(QMetaType(QMetaType::QString)),
                                     riga.validita,
                                     testoOVuoto(riga.note),
                                     riga.dettagliato ? 1 : 0};
        const auto scritto =
            scriviRiga(QStringLiteral("Offerta"), QStringLiteral("codice = ?"), {riga.codice},
                       {QStringLiteral("codice"), QStringLiteral("cliente"), QStringLiteral("riferimento"),
                        QStringLiteral("data"), QStringLiteral("validita"), QStringLiteral("note"),
                        QStringLiteral("dettagliato")},
                       valori);
        if (!scritto)
            return Errore{scritto.errore()};
        return {};
    });
}

Esito<std::optional<RigaAzienda>> Archivio::leggiAzienda() const {
    QSqlQuery& q = istruzione(QStringLiteral("SELECT nome, indirizzo, partitaiva, telefono, email, logo, "
                                             "condizioni, validita FROM Azienda ORDER BY %1 LIMIT 1")
                                  .arg(m_motore->ordine()));
    const Finisci fine{q};
    if (!esegui(q))
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<RigaAzienda>>(errore(q))
                                       : std::optional<RigaAzienda>();
    RigaAzienda riga;
    riga.nome = q.value(0).toString();
    riga.indirizzo = q.value(1).toString();
    riga.partitaIva = q.value(2).toString();
    riga.telefono = q.value(3).toString();
    riga.email = q.value(4).toString();
    riga.logo = q.value(5).toByteArray();
    riga.condizioni = q.value(6).toString();
    if (!q.value(7).isNull())
        riga.validita = q.value(7).toInt();
    return std::optional<RigaAzienda>(riga);
}

// The table lock must come before the write, inside the same transaction. An empty statement from
// bloccaTabella means the engine needs none.
Esito<void> Archivio::salvaAzienda(const RigaAzienda& riga) {
    return inTransazione([&]() -> Esito<void> {
        // Two programs storing the first row of an empty table would add two.
        if (const QString blocco = m_motore->bloccaTabella(QStringLiteral("Azienda")); !blocco.isEmpty())
            if (auto e = esegui(blocco); !e)
                return e;
        const QVariantList valori = {testoOVuoto(riga.nome),
                                     testoOVuoto(riga.indirizzo),
                                     testoOVuoto(riga.partitaIva),
                                     testoOVuoto(riga.telefono),
                                     testoOVuoto(riga.email),
                                     riga.logo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                                         : QVariant(riga.logo),
                                     testoOVuoto(riga.condizioni),
                                     riga.validita};
        // One row, the first in table order, as for the parameters.
        const QString ordine = m_motore->ordine();
        // The condition picks the row leggiAzienda reads: with order values 3 and 7 it matches 3.
        // On an empty table the subquery gives NULL, which equals nothing, so no row matches. It
        // has no placeholder, hence the empty value list.
        const auto scritto =
            scriviRiga(QStringLiteral("Azienda"),
                       QStringLiteral("%1 = (SELECT %1 FROM Azienda ORDER BY %1 LIMIT 1)").arg(ordine), {},
                       {QStringLiteral("nome"), QStringLiteral("indirizzo"), QStringLiteral("partitaiva"),
                        QStringLiteral("telefono"), QStringLiteral("email"), QStringLiteral("logo"),
                        QStringLiteral("condizioni"), QStringLiteral("validita")},
                       valori);
        if (!scritto)
            return Errore{scritto.errore()};
        return {};
    });
}

} // namespace offertix
