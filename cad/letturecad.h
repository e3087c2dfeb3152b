#pragma once
// The two CAD readings of the machining sheet, written once over the automation chain.
// A failed attach shows "<application> deve essere attivo !" and gives 0 without touching the
// mouse pointer; any later failure is silent and gives 0 (a single face that fails adds
// nothing). The hourglass is shown from the first query to the return, and every object
// obtained is let go of. A back end that waits for its application does so through Attesa,
// which holds the user's input off while the windows keep painting.

namespace offertix {

class Messaggi;
namespace cad {
class Automazione;
}

// The volume of the active document's first model, in dm3.
double LeggiVolume(cad::Automazione& cad, Messaggi& messaggi);
// 60 % of the total area of that model's faces, in dm2.
double LeggiSuperficie(cad::Automazione& cad, Messaggi& messaggi);

} // namespace offertix
