#pragma once
// Ricalcolo: a revision's frozen sheets computed again at other rates. The arithmetic is the
// sheets' and the summary's own, run in the order they publish to one another through
// Spiegazione::importi, the chain the revisions' explanation already uses: no formula is written
// here. What this adds is the choice of rates, the rows a re-pricing stores, and which changed
// rates move a model's total.

#include "core/righe.h"
#include "store/archivio.h"

#include <QHash>
#include <QList>
#include <optional>

namespace offertix::Ricalcolo {

// The amounts the frozen sheets give at the rates ("Lavorazioni.v7" ... "Totali.v11"); an amount
// the calculations could not reach is absent.
QHash<QString, double> importi(const CopiaRevisione& copia, const RigaParametri& tariffe);
// "Costo totale compreso aggiuntivi" (Totali.v11) at the rates, or nullopt when the calculations stop first.
std::optional<double> totale(const CopiaRevisione& copia, const RigaParametri& tariffe);

// The rows a confirm of every sheet at the rates would store: each sheet's columns as its
// calculation leaves them (an amount it could not reach stays empty), Materiali's three choices
// as frozen, and the summary's. nullopt when the summary could not be reached.
struct Righe {
    Riga lavorazioni, materiali, costi, totali;
};
std::optional<Righe> righe(const CopiaRevisione& copia, const RigaParametri& tariffe);

// The parameters (1 .. 21) whose values differ between the two rows.
QList<int> diverse(const RigaParametri& a, const RigaParametri& b);

// Which of the rates that differ between the frozen row and tariffe move this model's total.
// Rate n counts when the total changes with n alone taken from tariffe (the rest frozen), or
// with n alone kept frozen (the rest from tariffe): the first finds a rate that moves the total
// by itself, the second one whose effect shows only beside another change (a rate multiplied by
// another that was zero). A rate the calculation does not read, or reads only times zero
// whatever the others, changes neither total and is not listed. With one rate changed the two
// tests are the same comparison: the frozen rates against tariffe.
QList<int> cause(const CopiaRevisione& copia, const RigaParametri& tariffe);
// The same, when the total at tariffe is already known.
QList<int> cause(const CopiaRevisione& copia, const RigaParametri& tariffe,
                 const std::optional<double>& dopo);

} // namespace offertix::Ricalcolo
