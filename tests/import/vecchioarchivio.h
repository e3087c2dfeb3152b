#pragma once
// An "Offertix.mdb" as the program this one replaces could have left it, in Jet 3 or Jet 4:
// the six tables with value columns of several types, texts holding numbers written with a
// decimal comma, NULL beside empty texts, 0.1 + 0.2 and 1/3, a register over several pages
// with a row that grew after an edit and a deleted row, a column Offertix does not have and
// one it misses. The tests state what each table must become.

#include "tests/import/generatorejet.h"

namespace offertix::prova {

QList<TabellaGen> vecchioArchivio(Formato formato);

// The texts of the register that the file's encoding decides.
QString descrizioneSpeciale(Formato formato);  // with "€"
QString descrizioneStraniera(Formato formato); // beyond Latin-1 in Jet 4: stored as plain UCS-2

} // namespace offertix::prova
