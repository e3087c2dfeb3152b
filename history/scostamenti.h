#pragma once
// Scostamenti: the quoted amounts of a revision against the actual costs typed for it, line by
// line and in total. Plain arithmetic over values, so it is tested without a window.
//
// The total compares like with like, over the lines given: the actual "Costo totale compreso
// aggiuntivi" when it was typed; otherwise the typed items among the nine cost lines (the eight
// costs of the mould and "Costo aggiuntivi"), "Costo totale stampo" standing for the eight
// when it was typed instead of them; against the quoted amounts of the same lines.

#include "core/righe.h"

#include <array>
#include <optional>

namespace offertix::Scostamenti {

struct Voce {
    std::optional<double> preventivo, consuntivo;
    std::optional<double> differenza;  // consuntivo - preventivo, when both are there
    std::optional<double> percentuale; // differenza over preventivo * 100, when that is not 0
};

struct Esito11 {
    std::array<Voce, 11> righe; // the summary's lines, txt1 .. txt11
    Voce totale;
};

Esito11 calcola(const Riga& preventivo, const Riga& consuntivo);

} // namespace offertix::Scostamenti
