#pragma once
// The two CAD readings of the machining sheet, written once over the automation chain.
// A failed attach shows "<application> deve essere attivo !" and gives 0 without touching the
// mouse pointer; any later failure is silent and gives 0 (a single face that fails adds
// nothing). The hourglass is shown from the first query to the return, and every object
// obtained is let go of. A back end that waits for its application does so through Attesa,
// which holds the user's input off while the windows keep painting.

#include <optional>

namespace offertix {

class Messaggi;
namespace cad {
class Automazione;
class Scelta;
} // namespace cad

// The volume of the active document's first model, in dm3.
double LeggiVolume(cad::Automazione& cad, Messaggi& messaggi);
// 60 % of the total area of that model's faces, in dm2.
double LeggiSuperficie(cad::Automazione& cad, Messaggi& messaggi);

// The same readings for a sheet whose user sees what is read. On a back end that lists its
// solids: one solid is read as it is; of several, the user picks one or all together through
// `scelta` (asked once per press: give both readings of one press the same Scelta); no
// document, or a document with no solid, is told ("FreeCAD non ha un documento attivo !",
// "Il documento attivo di FreeCAD non contiene un solido !") and gives nullopt, as a
// cancelled choice or a cancelled reading of a part file do, silently: nullopt leaves the
// field as it was. Everything else is as above (a failed attach still gives its message and
// 0).
std::optional<double> LeggiVolume(cad::Automazione& cad, Messaggi& messaggi, cad::Scelta& scelta);
std::optional<double> LeggiSuperficie(cad::Automazione& cad, Messaggi& messaggi, cad::Scelta& scelta);

} // namespace offertix
