#pragma once
// The materials sheet's calculation and the totals its confirm publishes, as plain functions
// over the sheet's field texts, the parameter row, the two computed roughing volumes and the
// sheet's three choices. No widgets here: the window copies its fields in and out.

#include "core/calcolo.h"

#include <optional>

namespace offertix::Materiali {

// The sheet's choices. P1 and P2 keep whatever the stored row held: only "equals 1" (flat
// parting) matters, any other value, none included, is non-flat. P3 is the injection type
// 1 "Materozza", 2 "Ugello", 3 "Camera calda"; any other value, or none, leaves the injection
// cost as it stands.
struct Membri {
    std::optional<double> P1 = 1.0;
    std::optional<double> P2 = 1.0;
    std::optional<qint32> P3 = 1;
};

// A mould base is a raw block this many times the volume of the block it holds; fixed by the
// workshop's practice, not a rate the estimator edits.
inline constexpr double FattorePortastampo = 3;

// The whole calculation, in its fixed order: empty fields become "0", every result field is
// rewritten, each total from the texts just written. The volumes enter as numbers, not texts.
// Stops at the first failure and returns it; the results written before it stay in testi.
std::optional<Guasto> calcola(Testi& testi, const std::optional<RigaParametri>& parametri,
                              double volCalcMatrice, double volCalcPunzone, const Membri& membri);

// The injection cost for the type: the text of p15, p16 or p17 into txt13. A type other than
// 1 to 3 leaves txt13 alone. Fails when the parameter is missing.
std::optional<Guasto> costoIniezione(Testi& testi, const std::optional<RigaParametri>& parametri,
                                     const std::optional<qint32>& P3);

// What the confirm publishes, each parsed from the fields as the calculation left them.
struct Totali {
    double CostoTotMateriali = 0; // txt19
    double CostoMateriali = 0;    // txt2 + txt8, the two raw blocks
    double CostoPortastampo = 0;  // txt5 + txt11, the two mould bases
    double CostoNormalizzati = 0; // txt15 + txt17, ejectors and standard parts
    double CostoIniezione = 0;    // txt13
    double CostoTrattamenti = 0;  // txt16
};

// The totals, or the first field that is not a number (or a sum too large for a double).
std::optional<Guasto> totali(const Testi& testi, Totali& totali);

} // namespace offertix::Materiali
