#pragma once
// What the store's source files share and nothing outside store/ sees: the list of per-model
// tables, the tables added beside the six, and the reason of a failed statement.

#include "core/esito.h"

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlError;

namespace offertix {

struct TabellaPerModello {
    const char* nome;
    QStringList colonne; // codice excluded
};

// Every table besides Modello that holds at most one row per model code. Deleting and copying
// a model walk this one list, so a new per-model table is one more entry here.
const QList<TabellaPerModello>& tabellePerModello();

// The quote's details (Offerta) and the moment a summary was last confirmed (Conferme), made
// when missing. A file that cannot take them (read-only) still opens; what needs them then
// reports why it failed.
void creaTabelleAggiunte(const QSqlDatabase& db);

// Records now (local time, ISO form) as the confirmation of the model's summary. Runs inside
// the caller's transaction.
Esito<void> registraConferma(const QSqlDatabase& db, qint32 codice);

// The reason of a failed statement, in the user's words.
QString motivoSql(const QSqlError& e);

} // namespace offertix
