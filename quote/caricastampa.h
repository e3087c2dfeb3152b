#pragma once
// ModuloStampa: the module offertix-stampa.so (modulostampa.h), loaded at the first print,
// preview or SVG logo instead of with the program, so that a start maps neither Qt
// PrintSupport nor Qt SVG. Loaded once and never unloaded: printers and drawings made by it
// live on its code.
//
// Promises: once loaded, every function is the module's own. A module that cannot be loaded
// gives an Italian reason naming its file and the loader's reason; it is tried again at the
// next use (a module installed meanwhile is then taken). On Windows the functions are the
// program's own and are always there.

#include "core/esito.h"
#include "quote/modulostampa.h"

#include <QString>

namespace offertix {

struct FunzioniStampa {
#define OFFERTIX_PUNTATORE_STAMPA(tipo, nome, argomenti) tipo(*nome) argomenti = nullptr;
    OFFERTIX_FUNZIONI_STAMPA(OFFERTIX_PUNTATORE_STAMPA)
#undef OFFERTIX_PUNTATORE_STAMPA
};

namespace ModuloStampa {

// The module beside the program (a build folder), else in lib/offertix/stampa beside its bin
// folder (an installed program), else the one of the build tree the program was built in.
QString moduloDelProgramma();

// Before the first use only (for the tests): the module's file to load instead.
void usaModulo(const QString& file);

// The module's functions, loading it at the first call; the reason when it cannot be loaded.
Esito<const FunzioniStampa*> funzioni();

// Whether it has been loaded.
bool caricato();

} // namespace ModuloStampa

} // namespace offertix
