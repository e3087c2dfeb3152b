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
#include "core/campofoglio.h"
#include "core/statopreventivo.h"

#include <optional>

namespace offertix::Costi {

// The sheet's field table, which the calculation, the window (its layout, its messages, its
// load and confirm), the export and the tests read.
using Campo = CampoFoglio;
inline constexpr Cornice CorniceProgettazione{"Frame9", "Progettazione"};
inline constexpr Cornice CorniceAggiuntivi{"Frame1", "Costi aggiuntivi"};
// clang-format off
inline constexpr Campo Ore{"txt1", "v1", "Tempo (ore)", &CorniceProgettazione, nullptr};
inline constexpr Campo Progettazione{"txt2", "v2", "Costo progettazione", &CorniceProgettazione, nullptr, RuoloCampo::Risultato};
inline constexpr Campo Carrelli{"txt3", "v3", "Carrelli %", &CorniceAggiuntivi, nullptr};
inline constexpr Campo Aggiuntivi{"txt4", "v4", "Costi aggiuntivi %", &CorniceAggiuntivi, nullptr};
inline constexpr Campo Totale{"txt5", "v5", "Costi aggiuntivi totali", nullptr, nullptr, RuoloCampo::Risultato};
// clang-format on
inline constexpr const Campo* TuttiICampi[] = {&Ore, &Progettazione, &Carrelli, &Aggiuntivi, &Totale};
inline constexpr TabellaCampi Tabella{Foglio::Costi, "Costi aggiuntivi", "Costi aggiuntivi", TuttiICampi};

std::optional<Guasto> calcola(Testi& testi, const std::optional<RigaParametri>& parametri,
                              StatoPreventivo& stato);
// The same calculation, recording every step in the trace as it is computed (none when null).
std::optional<Guasto> calcolaTracciato(Testi& testi, const std::optional<RigaParametri>& parametri,
                                       StatoPreventivo& stato, Traccia* traccia);

} // namespace offertix::Costi
