#pragma once
// The register's schema, described once for both engines: the six tables of the register, the
// tables added beside them (the quote's details, the shop, the moment of each confirm), the
// statements that make them in an engine's dialect, and the look into what a database holds
// under a table's name. Nothing outside store/ sees it.

#include "core/esito.h"
#include "store/motore.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace offertix {

struct Colonna {
    QString nome;
    QString tipo;    // the declared type, as the program writes it for SQLite
    QString vincolo; // what follows the type ("NOT NULL UNIQUE"), empty for none
};

// One table of the program's own: what a new database is made of, and what every one opened
// must hold.
struct Tabella {
    const char* nome;
    QList<Colonna> colonne;       // value columns, codice (always INTEGER) excluded
    bool codiceUnico;             // a unique index on codice: one row per model
    const char* genere = "table"; // the kind of object the catalog lists under the name
};

QList<Colonna> numerate(const char* prefisso, int quante, const char* tipo);
QStringList nomi(const QList<Colonna>& colonne);

// The six tables, in the order the program opens them.
const QList<Tabella>& tabelle();
// CREATE TABLE IF NOT EXISTS for one of the six, in the engine's dialect.
QString creaTabella(const Motore& motore, const Tabella& t);

// A table added beside the six: every column, codice included where it has one.
struct TabellaAggiunta {
    const char* nome;
    QList<Colonna> colonne;
    // Checked at every opening: one there without one of its columns refuses the register.
    // Where types do not bind, a table that is not checked fails only what reads it.
    bool controllata = true;
};
// Offerta (a model's quote), Azienda (the shop, one row), Conferme (when a summary was last
// confirmed), RegoleRapido (the rules of a quick quote, one row), StoriaParametri (each change
// of a rate).
const QList<TabellaAggiunta>& tabelleAggiunte();
QString creaTabella(const Motore& motore, const TabellaAggiunta& t);

// The names of every table the program makes, the six first: what a transfer copies.
QStringList tabelleDelProgramma();

// What the database holds under a table's name: from the snapshot of the catalog that the
// opening under way took on this connection, else asked of the engine.
Esito<TabellaTrovata> trovaTabella(const Motore& motore, const QSqlDatabase& db, const QString& nome);
// Whether the snapshot of this connection's catalog holds every one of these tables and
// indexes; false when there is no snapshot, or it did not read indexes.
bool giaNelCatalogo(const QSqlDatabase& db, const QStringList& tabelle, const QStringList& indici);

// The catalog of one opening, for the checks it runs: one query of it instead of one per table
// (on a fresh connection to a server each costs about a millisecond). Taken by the constructor,
// let go of by the destructor; in the thread that opens.
class Fotografia {
public:
    Fotografia(QString connessione, QMap<QString, TabellaTrovata> tabelle, QSet<QString> indici = {});
    ~Fotografia();
    Fotografia(const Fotografia&) = delete;
    Fotografia& operator=(const Fotografia&) = delete;

    QString connessione;
    QMap<QString, TabellaTrovata> tabelle; // by lower-case name
    QSet<QString> indici;                  // lower-case names
};

// Each column of colonne (codice first when given) against the type found; the reason of the
// first that differs.
Esito<void> controllaTipi(const Motore& motore, const QString& tabella, const TabellaTrovata& trovata,
                          const QList<Colonna>& colonne);

} // namespace offertix
