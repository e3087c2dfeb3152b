#pragma once
// What the store's source files share and nothing outside store/ sees: the list of per-model
// tables, the tables added beside the six, and the reason of a failed statement.

#include "core/esito.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlError;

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
