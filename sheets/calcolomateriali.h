#pragma once
// The materials sheet's calculation and the totals its confirm publishes, as plain functions
// over the sheet's field texts, the parameter row, the two computed roughing volumes and the
// sheet's three choices. No widgets here: the window copies its fields in and out.

#include "core/calcolo.h"
#include "core/campofoglio.h"

#include <optional>

namespace offertix::Materiali {

// The sheet's field table, which the calculation, the window (its layout, its captions, its
// messages, its load and confirm), the export and the tests read.
using Campo = CampoFoglio;
using Ruolo = RuoloCampo;
inline constexpr Pagina PaginaMatrice{"schedaMatrice", "Materiali matrice"};
inline constexpr Pagina PaginaPunzone{"schedaPunzone", "Materiali punzone"};
inline constexpr Pagina PaginaNormalizzati{"schedaNormalizzati", "Normalizzati"};
inline constexpr Cornice GrezzoMatrice{"Frame9", "Grezzo matrice"};
inline constexpr Cornice PortastampoMatrice{"Frame1", "Portastampo matrice"};
inline constexpr Cornice SedeMatrice{"Frame2", "Lavorazione portastampo"};
inline constexpr Cornice GrezzoPunzone{"Frame5", "Grezzo punzone"};
inline constexpr Cornice PortastampoPunzone{"Frame3", "Portastampo punzone"};
inline constexpr Cornice SedePunzone{"Frame4", "Lavorazione portastampo"};
inline constexpr Cornice TipoIniezione{"Frame6", "Tipo di iniezione"};
inline constexpr Cornice CorniceEstrattori{"Frame7", "Estrattori"};
inline constexpr Cornice CorniceTrattamenti{"Frame8", "Trattamenti termici"};
inline constexpr Cornice CorniceNormalizzati{"Frame10", "Normalizzati"};
// clang-format off
// The die.
inline constexpr Campo VolumeMatrice{"txt1", "v1", "Volume", &GrezzoMatrice, &PaginaMatrice, Ruolo::Acquisito};
inline constexpr Campo CostoGrezzoMatrice{"txt2", "v2", "Costo materiale", &GrezzoMatrice, &PaginaMatrice, Ruolo::Risultato};
inline constexpr Campo VolumePortamatrice{"txt20", "v20", "Volume grezzo", &PortastampoMatrice, &PaginaMatrice, Ruolo::Risultato};
inline constexpr Campo CostoMaterialePortamatrice{"txt21", "v21", "Costo materiale", &PortastampoMatrice, &PaginaMatrice, Ruolo::Risultato};
inline constexpr Campo VolumeSedeMatrice{"txt3", "v3", "Volume", &SedeMatrice, &PaginaMatrice, Ruolo::Risultato};
inline constexpr Campo CostoSedeMatrice{"txt4", "v4", "Costo lavorazione", &SedeMatrice, &PaginaMatrice, Ruolo::Risultato};
inline constexpr Campo CostoPortamatrice{"txt5", "v5", "Costo portamatrice", &PortastampoMatrice, &PaginaMatrice, Ruolo::Risultato};
inline constexpr Campo TotaleMatrice{"txt6", "v6", "Costo materiali matrice", nullptr, &PaginaMatrice, Ruolo::Risultato};
// The punch.
inline constexpr Campo VolumePunzone{"txt7", "v7", "Volume", &GrezzoPunzone, &PaginaPunzone, Ruolo::Acquisito};
inline constexpr Campo CostoGrezzoPunzone{"txt8", "v8", "Costo materiale", &GrezzoPunzone, &PaginaPunzone, Ruolo::Risultato};
inline constexpr Campo VolumePortapunzone{"txt22", "v22", "Volume grezzo", &PortastampoPunzone, &PaginaPunzone, Ruolo::Risultato};
inline constexpr Campo CostoMaterialePortapunzone{"txt23", "v23", "Costo materiale", &PortastampoPunzone, &PaginaPunzone, Ruolo::Risultato};
inline constexpr Campo VolumeSedePunzone{"txt9", "v9", "Volume", &SedePunzone, &PaginaPunzone, Ruolo::Risultato};
inline constexpr Campo CostoSedePunzone{"txt10", "v10", "Costo lavorazione", &SedePunzone, &PaginaPunzone, Ruolo::Risultato};
inline constexpr Campo CostoPortapunzone{"txt11", "v11", "Costo portapunzone", &PortastampoPunzone, &PaginaPunzone, Ruolo::Risultato};
inline constexpr Campo TotalePunzone{"txt12", "v12", "Costo materiali punzone", nullptr, &PaginaPunzone, Ruolo::Risultato};
// Injection, ejectors, treatments, standard parts and the sheet's total.
inline constexpr Campo CostoIniezione{"txt13", "v13", "Costo iniezione", &TipoIniezione, &PaginaNormalizzati, Ruolo::Risultato};
inline constexpr Campo Estrattori{"txt14", "v14", "Numero di estrattori", &CorniceEstrattori, &PaginaNormalizzati, Ruolo::Dato};
inline constexpr Campo CostoEstrattori{"txt15", "v15", "Costo estrattori", &CorniceEstrattori, &PaginaNormalizzati, Ruolo::Risultato};
inline constexpr Campo CostoTrattamenti{"txt16", "v16", "Costo trattamenti termici", &CorniceTrattamenti, &PaginaNormalizzati, Ruolo::Dato};
inline constexpr Campo CostoNormalizzati{"txt17", "v17", "Costo normalizzati", &CorniceNormalizzati, &PaginaNormalizzati, Ruolo::Dato};
inline constexpr Campo TotaleNormalizzati{"txt18", "v18", "Costo totale normalizzati", nullptr, &PaginaNormalizzati, Ruolo::Risultato};
inline constexpr Campo TotaleMateriali{"txt19", "v19", "Costo totale materiali", nullptr, nullptr, Ruolo::Risultato};
// clang-format on
inline constexpr const Campo* TuttiICampi[] = {
    &VolumeMatrice,     &CostoGrezzoMatrice, &VolumePortamatrice, &CostoMaterialePortamatrice,
    &VolumeSedeMatrice, &CostoSedeMatrice,   &CostoPortamatrice,  &TotaleMatrice,
    &VolumePunzone,     &CostoGrezzoPunzone, &VolumePortapunzone, &CostoMaterialePortapunzone,
    &VolumeSedePunzone, &CostoSedePunzone,   &CostoPortapunzone,  &TotalePunzone,
    &CostoIniezione,    &Estrattori,         &CostoEstrattori,    &CostoTrattamenti,
    &CostoNormalizzati, &TotaleNormalizzati, &TotaleMateriali};

// The sheet's three choices, each an option group stored as a whole number: the parting of the
// die's and of the punch's mould-base seat (1 flat, 2 not flat), and the injection type.
inline constexpr Opzione ChiusureMatrice[] = {{"Option1", "Chiusura piana", 1},
                                              {"Option2", "Chiusura non piana", 2}};
inline constexpr Opzione ChiusurePunzone[] = {{"Option4", "Chiusura piana", 1},
                                              {"Option3", "Chiusura non piana", 2}};
inline constexpr Opzione Iniezioni[] = {
    {"Option5", "Materozza", 1}, {"Option6", "Ugello", 2}, {"Option7", "Camera calda", 3}};
inline constexpr Scelta ChiusuraMatrice{"p1", &SedeMatrice, &PaginaMatrice, ChiusureMatrice};
inline constexpr Scelta ChiusuraPunzone{"p2", &SedePunzone, &PaginaPunzone, ChiusurePunzone};
inline constexpr Scelta Iniezione{"p3", &TipoIniezione, &PaginaNormalizzati, Iniezioni};
inline constexpr const Scelta* TutteLeScelte[] = {&ChiusuraMatrice, &ChiusuraPunzone, &Iniezione};

inline constexpr TabellaCampi Tabella{Foglio::Materiali, "Materiali", "Materiali", TuttiICampi,
                                      TutteLeScelte};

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
