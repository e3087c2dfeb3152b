#pragma once
// The materials sheet's calculation and the totals its confirm publishes, as plain functions
// over the sheet's field texts, the parameter row, the two computed roughing volumes and the
// sheet's three choices. No widgets here: the window copies its fields in and out.

#include "core/calcolo.h"

#include <optional>

namespace offertix::Materiali {

// The sheet's text fields: the one table that the calculation, the window (its layout, its
// captions, its messages, its load and confirm) and the tests read.
enum class Ruolo {
    Dato,      // typed by the estimator
    Acquisito, // copied from what the machining sheet published
    Risultato, // written by the calculation
};
struct Campo {
    const char* nome;       // objectName
    const char* didascalia; // the caption beside it
    const char* colonna;    // the stored column
    Ruolo ruolo;
};
// The die.
inline constexpr Campo VolumeMatrice{"txt1", "Volume", "v1", Ruolo::Acquisito};
inline constexpr Campo CostoGrezzoMatrice{"txt2", "Costo materiale", "v2", Ruolo::Risultato};
inline constexpr Campo VolumePortamatrice{"txt20", "Volume grezzo", "v20", Ruolo::Risultato};
inline constexpr Campo CostoMaterialePortamatrice{"txt21", "Costo materiale", "v21", Ruolo::Risultato};
inline constexpr Campo VolumeSedeMatrice{"txt3", "Volume", "v3", Ruolo::Risultato};
inline constexpr Campo CostoSedeMatrice{"txt4", "Costo lavorazione", "v4", Ruolo::Risultato};
inline constexpr Campo CostoPortamatrice{"txt5", "Costo portamatrice", "v5", Ruolo::Risultato};
inline constexpr Campo TotaleMatrice{"txt6", "Costo materiali matrice", "v6", Ruolo::Risultato};
// The punch.
inline constexpr Campo VolumePunzone{"txt7", "Volume", "v7", Ruolo::Acquisito};
inline constexpr Campo CostoGrezzoPunzone{"txt8", "Costo materiale", "v8", Ruolo::Risultato};
inline constexpr Campo VolumePortapunzone{"txt22", "Volume grezzo", "v22", Ruolo::Risultato};
inline constexpr Campo CostoMaterialePortapunzone{"txt23", "Costo materiale", "v23", Ruolo::Risultato};
inline constexpr Campo VolumeSedePunzone{"txt9", "Volume", "v9", Ruolo::Risultato};
inline constexpr Campo CostoSedePunzone{"txt10", "Costo lavorazione", "v10", Ruolo::Risultato};
inline constexpr Campo CostoPortapunzone{"txt11", "Costo portapunzone", "v11", Ruolo::Risultato};
inline constexpr Campo TotalePunzone{"txt12", "Costo materiali punzone", "v12", Ruolo::Risultato};
// Injection, ejectors, treatments, standard parts and the sheet's total.
inline constexpr Campo CostoIniezione{"txt13", "Costo iniezione", "v13", Ruolo::Risultato};
inline constexpr Campo Estrattori{"txt14", "Numero di estrattori", "v14", Ruolo::Dato};
inline constexpr Campo CostoEstrattori{"txt15", "Costo estrattori", "v15", Ruolo::Risultato};
inline constexpr Campo CostoTrattamenti{"txt16", "Costo trattamenti termici", "v16", Ruolo::Dato};
inline constexpr Campo CostoNormalizzati{"txt17", "Costo normalizzati", "v17", Ruolo::Dato};
inline constexpr Campo TotaleNormalizzati{"txt18", "Costo totale normalizzati", "v18", Ruolo::Risultato};
inline constexpr Campo TotaleMateriali{"txt19", "Costo totale materiali", "v19", Ruolo::Risultato};
inline constexpr const Campo* TuttiICampi[] = {
    &VolumeMatrice,     &CostoGrezzoMatrice, &VolumePortamatrice, &CostoMaterialePortamatrice,
    &VolumeSedeMatrice, &CostoSedeMatrice,   &CostoPortamatrice,  &TotaleMatrice,
    &VolumePunzone,     &CostoGrezzoPunzone, &VolumePortapunzone, &CostoMaterialePortapunzone,
    &VolumeSedePunzone, &CostoSedePunzone,   &CostoPortapunzone,  &TotalePunzone,
    &CostoIniezione,    &Estrattori,         &CostoEstrattori,    &CostoTrattamenti,
    &CostoNormalizzati, &TotaleNormalizzati, &TotaleMateriali};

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
// The same calculation, recording every step in the trace as it is computed (none when null).
std::optional<Guasto> calcolaTracciato(Testi& testi, const std::optional<RigaParametri>& parametri,
                                       double volCalcMatrice, double volCalcPunzone, const Membri& membri,
                                       Traccia* traccia);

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
// The same, each member recorded in the trace as a step that publishes it (named by the member,
// "CostoMateriali"), its fields linked to the steps of the calculation that wrote them.
std::optional<Guasto> totaliTracciato(const Testi& testi, Totali& totali, Traccia* traccia);

} // namespace offertix::Materiali
