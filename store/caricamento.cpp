/*
 * Loads rows into a register inside one transaction, over a database connection of its own. Both
 * ways of opening register a uniquely named connection and pass the object to inizia(), which
 * opens it through the engine, begins the write and has prepara() build the INSERT statements that
 * the adding methods later bind and run row by row. m_aperta links the two ends: it is set once
 * the transaction has begun, cleared by concludi(), and read by the destructor to decide on a
 * rollback. A failure while opening destroys the object, so the same destructor also clears up a
 * half-opened load.
 */
#include "store/caricamento.h"
#include "store/archiviointerno.h"
#include "store/motorefile.h"
#include "store/motoreserver.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariant>

namespace offertix {

namespace {

// Makes each connection name different, because addDatabase() replaces a connection that already
// has the name. Relaxed ordering is enough: only the uniqueness of the number matters.
QAtomicInt contatore;

// The reason of a failed write, in the user's words where the cause is the disk or the file.
Errore errore(const QSqlError& e) {
    bool ok = false;
    // SQLite's extended result codes keep the primary code in their low byte: 778, a failed write,
    // & 0xff gives 10, so the tests below catch the extended forms as well.
    const int codice = e.nativeErrorCode().toInt(&ok) & 0xff;
    if (ok && codice == 13) // SQLITE_FULL
        return Errore{QStringLiteral("il disco è pieno")};
    if (ok && codice == 8) // SQLITE_READONLY
        return Errore{QStringLiteral("il file o la sua cartella sono di sola lettura")};
    if (ok && codice == 10) // SQLITE_IOERR
        return Errore{QStringLiteral("errore di lettura o scrittura del file (%1)").arg(e.databaseText())};
    const QString testo = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return Errore{testo.isEmpty() ? QStringLiteral("errore sconosciuto") : testo};
}

Errore errore(const QSqlQuery& q) {
    return errore(q.lastError());
}

QVariant comeValore(const std::optional<double>& v) {
    // A missing value becomes a null of type double, which is bound as SQL NULL and so stays
    // distinct from 0.
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

// For Modello with codice and descr this gives "INSERT INTO Modello (codice, descr) VALUES (?,
// ?)". The placeholders are positional, so the order of colonne is the order in which values must
// be bound.
QString inserimento(const QString& tabella, const QStringList& colonne) {
    const QStringList segnaposti(colonne.size(), QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(tabella, colonne.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", ")));
}

} // namespace

Caricamento::Caricamento(QString connessione, std::unique_ptr<Motore> motore)
    : m_connessione(std::move(connessione)), m_motore(std::move(motore)) {}

Caricamento::~Caricamento() {
    {
        // The statements go first, and the local handle ends with this block: removeDatabase()
        // below needs every query and handle on the connection to be gone.
        m_modello.reset();
        m_parametri.reset();
        for (auto& q : m_fogli)
            q.reset();
        QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
        if (m_aperta) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connessione);
}

Esito<std::unique_ptr<Caricamento>> Caricamento::apri(const QString& percorso) {
    const QString nome = QStringLiteral("offertix-caricamento-%1").arg(contatore.fetchAndAddRelaxed(1));
    std::unique_ptr<Caricamento> c(new Caricamento(nome, std::make_unique<MotoreFile>()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(c->m_motore->driver(), nome);
        db.setDatabaseName(percorso);
    }
    return inizia(std::move(c));
}

Esito<std::unique_ptr<Caricamento>> Caricamento::apriServer(const QString& stringa) {
    const QString nome = QStringLiteral("offertix-caricamento-%1").arg(contatore.fetchAndAddRelaxed(1));
    std::unique_ptr<Caricamento> c(new Caricamento(nome, std::make_unique<MotoreServer>(stringa)));
    QSqlDatabase::addDatabase(c->m_motore->driver(), nome);
    return inizia(std::move(c));
}

Esito<std::unique_ptr<Caricamento>> Caricamento::inizia(std::unique_ptr<Caricamento> c) {
    // db and q are locals while c is a parameter, so on an early return they are destroyed before
    // c, and its destructor finds no other handle on the connection.
    QSqlDatabase db = QSqlDatabase::database(c->m_connessione, false);
    const Motore& motore = *c->m_motore;
    if (auto aperto = motore.apri(db); !aperto)
        return Errore{aperto.errore()};
    QSqlQuery q(db);
    if (!q.exec(motore.iniziaScrittura()))
        return Errore{motore.motivo(q.lastError())};
    // Set only after the begin has succeeded: a failure above needs no ROLLBACK, while any failure
    // below gets one from the destructor.
    c->m_aperta = true;
    // Where another program may add models meanwhile (a file's write lock rules that out, and
    // the importer fills a file of its own), the rows go to a register that must be empty:
    // checked inside the transaction that adds them, under a lock that keeps another program
    // from adding a model meanwhile.
    if (const QString blocco = motore.bloccaTabella(QStringLiteral("Modello")); !blocco.isEmpty()) {
        if (!q.exec(blocco) || !q.exec(QStringLiteral("SELECT count(*) FROM Modello")) || !q.next())
            return Errore{motore.motivo(q.lastError())};
        if (q.value(0).toLongLong() > 0)
            return Errore{QStringLiteral("il registro sul server contiene già %1 modelli: l'importazione va "
                                         "fatta in un registro vuoto")
                              .arg(q.value(0).toLongLong())};
        q.finish();
    }
    if (auto e = c->prepara(); !e)
        return Errore{e.errore()};
    return c;
}

Esito<void> Caricamento::prepara() {
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    // Builds the query in its member and prepares it there. After a failure the member stays
    // filled, but inizia() then gives up the whole object.
    auto una = [&](std::optional<QSqlQuery>& q, const QString& sql) -> Esito<void> {
        q.emplace(db);
        if (!q->prepare(sql))
            return Errore{m_motore->motivo(q->lastError())};
        return {};
    };
    if (auto e = una(m_modello, inserimento(QStringLiteral("Modello"),
                                            {QStringLiteral("codice"), QStringLiteral("descr")}));
        !e)
        return e;
    // Position 0 is codice and position i is p followed by i, which is why aggiungiParametri()
    // binds p[0] at 1.
    QStringList parametri{QStringLiteral("codice")};
    for (int i = 1; i <= NumeroParametri; ++i)
        parametri << QStringLiteral("p%1").arg(i);
    if (auto e = una(m_parametri, inserimento(QStringLiteral("Parametri"), parametri)); !e)
        return e;
    for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali}) {
        // The count leaves out codice, so aggiungiRiga() can compare it directly with the values
        // it receives. The sheet's number indexes arrays of four and must stay within 0 to 3.
        m_colonne[size_t(f)] = Archivio::colonne(f).size();
        if (auto e = una(m_fogli[size_t(f)],
                         inserimento(Archivio::nomeTabella(f),
                                     QStringList{QStringLiteral("codice")} + Archivio::colonne(f)));
            !e)
            return e;
    }
    return {};
}

Esito<void> Caricamento::aggiungiModello(const Modello& modello) {
    QSqlQuery& q = *m_modello;
    q.bindValue(0, modello.codice);
    q.bindValue(1, modello.descr);
    if (!q.exec())
        return errore(q);
    return {};
}

Esito<void> Caricamento::aggiungiParametri(const RigaParametri& riga) {
    QSqlQuery& q = *m_parametri;
    q.bindValue(0, riga.codice);
    for (int i = 0; i < NumeroParametri; ++i)
        q.bindValue(i + 1, comeValore(riga.p[size_t(i)]));
    if (!q.exec())
        return errore(q);
    return {};
}

Esito<void> Caricamento::aggiungiRiga(Foglio foglio, qint32 codice,
                                      std::span<const std::optional<double>> valori) {
    QSqlQuery& q = *m_fogli[size_t(foglio)];
    const qsizetype colonne = m_colonne[size_t(foglio)];
    // Values are matched to columns by position alone, so the count has to be exact: a sheet with
    // 5 value columns has 6 places, the first taken by codice.
    if (qsizetype(valori.size()) != colonne)
        return Errore{QStringLiteral("la riga di %1 ha %2 valori invece di %3")
                          .arg(Archivio::nomeTabella(foglio))
                          .arg(valori.size())
                          .arg(colonne)};
    q.bindValue(0, codice);
    for (size_t i = 0; i < valori.size(); ++i)
        q.bindValue(int(i) + 1, comeValore(valori[i]));
    if (!q.exec())
        return errore(q);
    return {};
}

// Must be the last call on the object: rows added afterwards would no longer belong to the
// transaction. The statements are finished first so that none is still active when COMMIT runs.
Esito<void> Caricamento::concludi() {
    for (auto& q : m_fogli)
        q->finish();
    m_modello->finish();
    m_parametri->finish();
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    if (!q.exec(QStringLiteral("COMMIT"))) {
        // Taken before the ROLLBACK, which runs on the same query and would replace its last
        // error.
        const Errore e = errore(q);
        q.exec(QStringLiteral("ROLLBACK"));
        // Cleared after a failed commit too, since the rollback has just been issued and the
        // destructor must not repeat it.
        m_aperta = false;
        return e;
    }
    m_aperta = false;
    return {};
}

} // namespace offertix
