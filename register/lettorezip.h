#pragma once
// LettoreZip: minizip's reading half, loaded at the first XLSX export as libxlsxwriter is (the
// library libxlsxwriter writes its zip archives with, so it is on every system that has
// libxlsxwriter). The export reads back the workbook it wrote before it takes the target's
// name.
//
// Promises: the functions come from minizip unchanged (its header still gives the types);
// when the library cannot be loaded, or lacks one of them, an Italian reason names it and the
// package that holds it.

#include "core/esito.h"

#include <minizip/unzip.h>

#include <QString>

namespace offertix {

struct LettoreZip {
    decltype(&::unzOpen64) unzOpen64;
    decltype(&::unzClose) unzClose;
    decltype(&::unzGoToFirstFile) unzGoToFirstFile;
    decltype(&::unzGoToNextFile) unzGoToNextFile;
    decltype(&::unzGetCurrentFileInfo64) unzGetCurrentFileInfo64;
    decltype(&::unzOpenCurrentFile) unzOpenCurrentFile;
    decltype(&::unzReadCurrentFile) unzReadCurrentFile;
    decltype(&::unzCloseCurrentFile) unzCloseCurrentFile;

    // The library the program uses (libminizip.so.1), loaded and resolved once for the process.
    static Esito<const LettoreZip*> carica();
    // The functions out of the library of that name or path, a load of its own.
    static Esito<LettoreZip> caricaDa(const QString& libreria);
};

} // namespace offertix
