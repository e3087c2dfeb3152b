#pragma once
// What the store's source files share and nothing outside store/ sees: the list of per-model
// tables and the tables of revisions.

#include "core/esito.h"
#include "store/schema.h"

#include <QList>
#include <QString>
#include <QStringList>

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
    QList<Colonna> colonne; // declared types INTEGER, REAL, TEXT
};
const QList<TabellaRevisione>& tabelleRevisione();
// One number, positive when some summaries under a model code may lack their first revision
// (as many revisions 1 as summaries say that none does): the opening's quick look.
QString revisioniMancanti();

} // namespace offertix
