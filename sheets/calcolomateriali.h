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
// The fields of the die's or the punch's tab: the same captions and frames on both, but for
// the two that name their half.
struct CampiBlocco {
    Campo volume, costo;                       // the raw block
    Campo volumePortastampo, costoPortastampo; // the mould base's own raw block
    Campo volumeSede, costoSede;               // machining its seat
    Campo totalePortastampo, totale;
};

// A tab's fields, given its page, its frames, the captions of its two totals and, in the order
// of CampiBlocco, each field's objectName and stored column.
constexpr CampiBlocco blocco(const Pagina& p, const Cornice& grezzo, const Cornice& portastampo,
                             const Cornice& sede, const char* totalePortastampo, const char* totale,
                             const char* const (&n)[8], const char* const (&v)[8]) {
    constexpr auto Acquisito = Ruolo::Acquisito, Risultato = Ruolo::Risultato;
    return {{n[0], v[0], "Volume", &grezzo, &p, Acquisito},
            {n[1], v[1], "Costo materiale", &grezzo, &p, Risultato},
            {n[2], v[2], "Volume grezzo", &portastampo, &p, Risultato},
            {n[3], v[3], "Costo materiale", &portastampo, &p, Risultato},
            {n[4], v[4], "Volume", &sede, &p, Risultato},
            {n[5], v[5], "Costo lavorazione", &sede, &p, Risultato},
            {n[6], v[6], totalePortastampo, &portastampo, &p, Risultato},
            {n[7], v[7], totale, nullptr, &p, Risultato}};
}

inline constexpr CampiBlocco Matrice =
    blocco(PaginaMatrice, GrezzoMatrice, PortastampoMatrice, SedeMatrice, "Costo portamatrice",
           "Costo materiali matrice", {"txt1", "txt2", "txt20", "txt21", "txt3", "txt4", "txt5", "txt6"},
           {"v1", "v2", "v20", "v21", "v3", "v4", "v5", "v6"});
inline constexpr CampiBlocco Punzone =
    blocco(PaginaPunzone, GrezzoPunzone, PortastampoPunzone, SedePunzone, "Costo portapunzone",
           "Costo materiali punzone", {"txt7", "txt8", "txt22", "txt23", "txt9", "txt10", "txt11", "txt12"},
           {"v7", "v8", "v22", "v23", "v9", "v10", "v11", "v12"});
// The same fields by their own names, as the calculation reads them.
inline constexpr const Campo &VolumeMatrice = Matrice.volume, &CostoGrezzoMatrice = Matrice.costo,
                             &VolumePortamatrice = Matrice.volumePortastampo,
                             &CostoMaterialePortamatrice = Matrice.costoPortastampo,
                             &VolumeSedeMatrice = Matrice.volumeSede, &CostoSedeMatrice = Matrice.costoSede,
                             &CostoPortamatrice = Matrice.totalePortastampo, &TotaleMatrice = Matrice.totale;
inline constexpr const Campo &VolumePunzone = Punzone.volume, &CostoGrezzoPunzone = Punzone.costo,
                             &VolumePortapunzone = Punzone.volumePortastampo,
                             &CostoMaterialePortapunzone = Punzone.costoPortastampo,
                             &VolumeSedePunzone = Punzone.volumeSede, &CostoSedePunzone = Punzone.costoSede,
                             &CostoPortapunzone = Punzone.totalePortastampo, &TotalePunzone = Punzone.totale;
// clang-format off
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
