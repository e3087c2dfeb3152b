#pragma once
// A small register for the register's tests: models with and without a customer, a summary
// and a confirmation, descriptions with accents, capitals, quotes and separators.

#include "tests/support/archiviotemporaneo.h"

namespace offertix::prova {

struct ModelloProva {
    qint32 codice;
    const char* descr;
    const char* cliente;          // nullptr: no quote details
    std::optional<double> totale; // Totali.v9; nullopt: no summary
    const char* confermato;       // Conferme.data; nullptr: never confirmed
};

// In table order.
const QList<ModelloProva>& modelli();

// Stores them, each with its four sheet rows (value of column i: codice * 10 + i / 4, the
// summary's v9 as given), its Offerta row and its Conferme row where it has them.
void riempi(ArchivioTemporaneo& db);

// The value riempi stores in a sheet column.
double valore(qint32 codice, int indiceColonna);

} // namespace offertix::prova
