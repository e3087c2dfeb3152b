#pragma once
// A large "Offertix.mdb" as the program this one replaces would have kept it after years of
// use: the six tables, every model with its row in each sheet table, numbers with fractions,
// some fields left empty. Large enough that the tables' usage maps must refer to usage-map
// pages, as Jet's do in any file past a few megabytes.

#include "tests/import/generatorejet.h"

namespace offertix::prova {

QList<TabellaGen> archivioGrande(int modelli);

// The value the generator stores in column colonna (from 1) of the row of model codice, or
// nullopt for an empty field, so that a test can check any row without keeping them all.
std::optional<double> valoreGrande(qint64 codice, int colonna);

} // namespace offertix::prova
