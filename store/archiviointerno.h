#pragma once
// What the store's source files share and nothing outside store/ sees: the list of per-model
// tables, the tables added beside the six, and the reason of a failed statement.

#include "core/esito.h"

#include <QList>
#include <QPair>
#include <QMap>
#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlError;
struct sqlite3;
struct sqlite3_stmt;

namespace offertix {

struct TabellaPerModello {
    const char* nome;
    QStringList colonne; // codice excluded
};

// Every table besides Modello keyed by the model code (the revisions' tables hold several rows
// per code, one per revision, and are copied whole). Deleting and copying
// a model walk this one list, so a new per-model table is one more entry here.
const QList<TabellaPerModello>& tabellePerModello();

// The tables of revisions: name and value columns (codice and revisione excluded), as
// store/revisioni.cpp describes them.
struct TabellaRevisione {
    const char* nome;
    QList<QPair<QString, QString>> colonne; // name, declared type (INTEGER, REAL, TEXT)
};
const QList<TabellaRevisione>& tabelleRevisione();
// One number, positive when some summaries under a model code may lack their first revision
// (as many revisions 1 as summaries say that none does): the opening's quick look.
QString revisioniMancanti();
// The names of every table the program makes, the six first: what a transfer copies.
QStringList tabelleDelProgramma();

// The quote's details (Offerta) and the moment a summary was last confirmed (Conferme), made
// when missing. A file that cannot take them (read-only) still opens; what needs them then
// reports why it failed.
void creaTabelleAggiunte(const QSqlDatabase& db);

// Records now (local time, ISO form) as the confirmation of the model's summary. Runs inside
// the caller's transaction.
Esito<void> registraConferma(const QSqlDatabase& db, qint32 codice);

// The reason of a failed statement, in the user's words; server: the error is PostgreSQL's.
QString motivoSql(const QSqlError& e, bool server = false);

// Whether the connection is to a PostgreSQL server.
bool suServer(const QSqlDatabase& db);
// SQLite's own handle under a Qt connection; none for another engine, or in a build that does
// not reach SQLite itself.
sqlite3* manigliaSqlite(const QSqlDatabase& db);
// A text column of SQLite's row as SQLite holds it (new files keep UTF-16, read unconverted): a
// view of SQLite's own copy, valid until the statement moves on; null for NULL. Only in a
// build that reaches SQLite itself.
QStringView testoSqlite(sqlite3_stmt* s, int colonna);

// A statement written for SQLite, as the server takes it: the table order (rowid) is the
// column "ordine" that every table made on the server has, numbers are double precision,
// binary values bytea, this connection's temporary tables live in pg_temp. A CREATE TABLE gets
// the "ordine" column first. Every statement of the store passes here, so a table described
// once serves both.
QString perServer(const QString& sql);
// The type a server column of the declared SQLite type has (as information_schema names it).
QString tipoServer(const QString& tipoSqlite);

// What the database holds under a table's name.
struct TabellaTrovata {
    QString genere;              // "table", "view"; empty when there is none
    QMap<QString, QString> tipi; // column (lower case) -> declared type
    QStringList obbligatorie;    // columns that refuse an empty value and have no default
    bool codiceUnico = false;    // a unique index on codice alone, when indiciLetti
    bool indiciLetti = false;    // read with the catalog (a server's, or a file's at its opening)
};
Esito<TabellaTrovata> trovaTabella(const QSqlDatabase& db, const QString& nome);
// Whether the server's catalog, as its opening read it (for the checks of that opening), holds
// every one of these tables and indexes; false when there is no such snapshot.
bool giaSulServer(const QSqlDatabase& db, const QStringList& tabelle, const QStringList& indici);

} // namespace offertix
