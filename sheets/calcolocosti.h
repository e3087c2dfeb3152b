#pragma once
// The additional-costs calculation: the design cost from the hours at the design rate (p21),
// then the slides and additional-costs surcharges as percentages of the mould's total cost
// (published materials total + published machining total + the design cost as shown).
//
// A plain function over the sheet's texts (txt1 .. txt5), the parameter row and the quote
// state: it reads each field by parsing its current text and writes each result as the text
// shown, so the total uses the design cost as the user sees it. It does not turn empty fields
// into "0". On success it publishes CostoCarrelli and CostoAggiuntivi, unrounded; the first
// failure stops it, the texts written before it stay, and the state is left untouched.

#include "core/calcolo.h"
#include "core/statopreventivo.h"

#include <optional>

namespace offertix::Costi {

// The sheet's text fields: the one table that the calculation, the window (its layout, its
// messages, its confirm) and the tests read.
struct Campo {
    const char* nome;       // objectName
    const char* didascalia; // the caption beside it
    const char* cornice;    // the frame that holds it; nullptr on the window itself
};
inline constexpr Campo Ore{"txt1", "Tempo (ore)", "Progettazione"};
inline constexpr Campo Progettazione{"txt2", "Costo progettazione", "Progettazione"};
inline constexpr Campo Carrelli{"txt3", "Carrelli %", "Costi aggiuntivi"};
inline constexpr Campo Aggiuntivi{"txt4", "Costi aggiuntivi %", "Costi aggiuntivi"};
inline constexpr Campo Totale{"txt5", "Costi aggiuntivi totali", nullptr};
inline constexpr const Campo* TuttiICampi[] = {&Ore, &Progettazione, &Carrelli, &Aggiuntivi, &Totale};

std::optional<Guasto> calcola(Testi& testi, const std::optional<RigaParametri>& parametri,
                              StatoPreventivo& stato);
// The same calculation, recording every step in the trace as it is computed (none when null).
std::optional<Guasto> calcolaTracciato(Testi& testi, const std::optional<RigaParametri>& parametri,
                                       StatoPreventivo& stato, Traccia* traccia);

} // namespace offertix::Costi
