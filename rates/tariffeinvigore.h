#pragma once
// The rates in force at a point of the rate history: the current row with every later change
// undone, newest first, so the history alone (which keeps the value before and after each
// change) says what any earlier row was.

#include "core/righe.h"
#include "store/archivio.h"

#include <QList>

namespace offertix::TariffeInVigore {

// The row as it stood right after store `modifica` of the history (0: before the first store it
// holds); the current row for the history's last store or a later number.
RigaParametri dopo(const RigaParametri& attuali, const QList<CambioTariffa>& storia, int modifica);

} // namespace offertix::TariffeInVigore
