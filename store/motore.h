#pragma once
// Motore: what differs between the two engines a register lives on, a SQLite file (MotoreFile)
// and a PostgreSQL server (MotoreServer), one virtual per difference. The register chooses its
// engine once, when it opens; everything above (Archivio's operations, the opening's checks,
// revisions, the bulk load) writes each statement once, names the order column and the types
// through the engine, and asks the engine only where the two part.
//
// Promises: an engine holds no connection of its own: each call works on the Qt connection it
// is handed. motivo() gives an Italian reason for every error of its engine.

#include "core/esito.h"
#include "core/righe.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class QSqlDatabase;
class QSqlError;

namespace offertix {

class ElencoCompatto;
struct LetturaElenco;

// What the database holds under a table's name.
struct TabellaTrovata {
    QString genere;              // "table", "view"; empty when there is none
    QMap<QString, QString> tipi; // column (lower case) -> declared type
    QStringList obbligatorie;    // columns that refuse an empty value and have no default
    bool codiceUnico = false;    // a unique index on codice alone, when indiciLetti
    bool indiciLetti = false;    // read with the catalog (a server's, or a file's at its opening)
};

class Motore {
public:
    virtual ~Motore() = default;

    // Where the register lives, as a message names it: "file" or "server".
    virtual QString luogo() const = 0;
    // The Qt driver of the engine ("QSQLITE", "QPSQL").
    virtual QString driver() const = 0;

    // ---- the dialect ----
    // The column that keeps the order in which rows were added (table order).
    virtual QString ordine() const = 0;
    // Whether ordine() is a column every table declares (else the engine keeps it itself).
    virtual bool ordineDichiarato() const = 0;
    // A column type the program declares (INTEGER, REAL, TEXT, BLOB), as this engine declares
    // it and its catalog reports it.
    virtual QString tipo(const QString& dichiarato) const = 0;
    // CREATE TABLE IF NOT EXISTS nome (colonne), colonne being "name TYPE, ..." in the engine's
    // types; where the engine keeps no order of its own the order column comes first.
    virtual QString creaTabella(const QString& nome, const QString& colonne) const = 0;
    // The schema of this connection's temporary tables.
    virtual QString temporanee() const = 0;

    // ---- writes ----
    // The statement that opens a write transaction.
    virtual QString iniziaScrittura() const = 0;
    // Inside a write: selects 1 for the model of the bound code and holds its row until the
    // transaction ends, so that a deletion by another program waits or is seen.
    virtual QString bloccaModello() const = 0;
    // Inside a write: keeps a second writer from adding the table's first row meanwhile; empty
    // where the write lock already does.
    virtual QString bloccaTabella(const QString& tabella) const = 0;
    // Inside a write: makes two stores of one row (bound: the table's name, the code) follow
    // each other; empty where the write lock already does.
    virtual QString bloccaRiga() const = 0;
    // Whether an insert after an update that found no row may meet a row that another program
    // added meanwhile: it then runs under a savepoint, and a duplicate means "update instead".
    virtual bool inserimentoConteso() const = 0;
    // Whether the error says that a unique key already holds the value.
    virtual bool doppione(const QSqlError& e) const = 0;

    // ---- the catalog ----
    // Every table and view of the register's schema with its columns (by lower-case name); with
    // indici, the indexes' names (lower case) go there too. nullopt when the catalog could not
    // be read in one go (then tabella() asks for each table, and reports the failure its way).
    virtual std::optional<Esito<QMap<QString, TabellaTrovata>>> catalogo(const QSqlDatabase& db,
                                                                         QSet<QString>* indici) const = 0;
    // One table of the register's schema; genere empty when there is none.
    virtual Esito<TabellaTrovata> tabella(const QSqlDatabase& db, const QString& nome) const = 0;

    // ---- the connection ----
    // Opens db (its options already set); the reason when it cannot be opened.
    virtual Esito<void> apri(QSqlDatabase& db) const = 0;
    // Outside a transaction: opens db again when the connection was found lost. true when it
    // did (the statements prepared on the old one are gone).
    virtual bool ricollega(QSqlDatabase& db) const = 0;

    // The name the database itself knows the user by (a server's role); empty for none.
    virtual QString ruolo(const QSqlDatabase& db) const = 0;

    // ---- reads the engine does faster than Qt SQL ----
    // The models in table order; nullopt when the engine has no way of its own.
    virtual std::optional<Esito<QList<Modello>>> modelli(const QSqlDatabase& db) const = 0;
    // The register window's four reads (Archivio::leggiElenco); nullopt when it has no way of
    // its own.
    virtual std::optional<Esito<void>> elenco(const QSqlDatabase& db, const LetturaElenco& lettura) const = 0;
    // The main window's list; false when it has no way of its own or a statement failed.
    virtual bool elencoCompatto(const QSqlDatabase& db, ElencoCompatto& elenco) const = 0;

    // Whether a column's declared type decides what its values come back as, so that the
    // opening must find every column of every table of the program with the type it makes (on
    // SQLite a declared type is only an affinity: a text stays the text stored).
    virtual bool tipiVincolanti() const = 0;

    // The statement that reads a counter which moves at every commit of another connection
    // (never at this one's own), so that a window can tell whether another program wrote;
    // empty where the engine has none, and what changed is found only by reading it again.
    virtual QString versioneAltrui() const = 0;
    // Whether a text may hold the character NUL (a file's may, PostgreSQL's text cannot).
    virtual bool testoConNul() const = 0;

    // ---- errors ----
    // The reason of a failed statement, in the user's words.
    virtual QString motivo(const QSqlError& e) const = 0;
    // Whether the error says that the database is damaged.
    virtual bool corruzione(const QSqlError& e) const = 0;
};

} // namespace offertix
