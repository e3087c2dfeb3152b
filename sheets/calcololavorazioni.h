#pragma once
// The machining calculation of the die and the punch, as a plain function of the sheet's field
// texts and the parameter row, so that the arithmetic is checked with tables and no window.
//
// Promises: the steps run in a fixed order, one double operation at a time; every later step
// reads the texts that earlier steps wrote, so the totals are sums of the values as shown. The
// roughing removed volumes (txt6, txt22) are read, never recomputed. The first failure stops
// the calculation and comes back; the results written before it stay in the texts.

#include "core/calcolo.h"
#include "core/campofoglio.h"

#include <algorithm>
#include <array>
#include <optional>

namespace offertix::Lavorazioni {

// The sheet's field table, which the calculation, the window (its layout, its acquisitions,
// its messages, its load and its confirm), the export and the tests read. The die and the
// punch have the same fields under the same captions, each on its own page and in its own
// frames, under names and columns of their own.
using Campo = CampoFoglio;

// The text fields of one mould half.
struct CampiMezzo {
    Campo fresato;    // % of the removed volume that is milled
    Campo tornito;    // % that is turned
    Campo profondita; // milling depth
    Campo grezzo;     // raw block volume ("Acquisisci")
    Campo lavorato;   // machined part volume ("Acquisisci")
    Campo calcolato;  // removed roughing volume, written by the acquisitions only
    Campo costoSgrossatura;
    Campo supRilavorare; // % of the surface to rework
    Campo superficie;
    Campo costoFinitura;
    Campo grezzoForatura; // volume before drilling
    Campo lavoratoForatura;
    Campo volForatura;
    Campo costoForatura;
    Campo tempo; // EDM hours
    Campo costoErosione;
    Campo totale;
};

// The frames of one mould half.
struct CorniciMezzo {
    Cornice sgrossatura, trapanatura, finitura, elettroerosione;
};

constexpr CorniciMezzo cornici(const char* sgrossatura, const char* trapanatura, const char* finitura,
                               const char* elettroerosione) {
    return {{sgrossatura, "Sgrossatura"},
            {trapanatura, "Trapanatura"},
            {finitura, "Finitura"},
            {elettroerosione, "Elettroerosione"}};
}

// A half's fields, given its page, its frames, the caption of its total and, in the order of
// CampiMezzo, each field's objectName and stored column.
constexpr CampiMezzo mezzo(const Pagina& p, const CorniciMezzo& f, const char* totale,
                           const char* const (&n)[17], const char* const (&v)[17]) {
    constexpr auto Dato = RuoloCampo::Dato, Acquisito = RuoloCampo::Acquisito,
                   Risultato = RuoloCampo::Risultato;
    return {{n[0], v[0], "% Vol Fresato", &f.sgrossatura, &p, Dato},
            {n[1], v[1], "% Vol Tornito", &f.sgrossatura, &p, Dato},
            {n[2], v[2], "Profondità di fresatura", &f.sgrossatura, &p, Dato},
            {n[3], v[3], "Vol del grezzo", &f.sgrossatura, &p, Dato},
            {n[4], v[4], "Vol lavorato", &f.sgrossatura, &p, Dato},
            {n[5], v[5], "Vol calcolato", &f.sgrossatura, &p, Acquisito},
            {n[6], v[6], "Costo lavorazione", &f.sgrossatura, &p, Risultato},
            {n[7], v[7], "% Sup da rilavorare", &f.finitura, &p, Dato},
            {n[8], v[8], "Superficie", &f.finitura, &p, Dato},
            {n[9], v[9], "Costo lavorazione", &f.finitura, &p, Risultato},
            {n[10], v[10], "Vol del grezzo", &f.trapanatura, &p, Acquisito},
            {n[11], v[11], "Vol lavorato", &f.trapanatura, &p, Dato},
            {n[12], v[12], "Vol calcolato", &f.trapanatura, &p, Risultato},
            {n[13], v[13], "Costo lavorazione", &f.trapanatura, &p, Risultato},
            {n[14], v[14], "Tempo (ore)", &f.elettroerosione, &p, Dato},
            {n[15], v[15], "Costo lavorazione", &f.elettroerosione, &p, Risultato},
            {n[16], v[16], totale, nullptr, &p, Risultato}};
}

constexpr std::array<const Campo*, 17> campiDi(const CampiMezzo& m) {
    return {&m.fresato,          &m.tornito,        &m.profondita,
            &m.grezzo,           &m.lavorato,       &m.calcolato,
            &m.costoSgrossatura, &m.supRilavorare,  &m.superficie,
            &m.costoFinitura,    &m.grezzoForatura, &m.lavoratoForatura,
            &m.volForatura,      &m.costoForatura,  &m.tempo,
            &m.costoErosione,    &m.totale};
}

inline constexpr Pagina PaginaMatrice{"paginaMatrice", "&Lavorazioni matrice"};
inline constexpr Pagina PaginaPunzone{"paginaPunzone", "&Lavorazioni punzone"};
inline constexpr CorniciMezzo CorniciMatrice = cornici("Frame6", "Frame10", "Frame8", "Frame9");
inline constexpr CorniciMezzo CorniciPunzone = cornici("Frame4", "Frame1", "Frame3", "Frame2");
// clang-format off
// The punch's milling depth is stored after its roughing cost.
inline constexpr CampiMezzo Matrice = mezzo(PaginaMatrice, CorniciMatrice, "Costo lavorazione matrice",
    {"txt1", "txt2", "txt3", "txt4", "txt5", "txt6", "txt7", "txt8", "txt9", "txt10",
     "txt11", "txt12", "txt13", "txt14", "txt15", "txt16", "txt17"},
    {"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10",
     "v11", "v12", "v13", "v14", "v15", "v16", "v17"});
inline constexpr CampiMezzo Punzone = mezzo(PaginaPunzone, CorniciPunzone, "Costo lavorazione punzone",
    {"txt18", "txt19", "txt24", "txt20", "txt21", "txt22", "txt23", "txt25", "txt26", "txt27",
     "txt28", "txt29", "txt30", "txt31", "txt32", "txt33", "txt34"},
    {"v18", "v19", "v24", "v20", "v21", "v22", "v23", "v25", "v26", "v27",
     "v28", "v29", "v30", "v31", "v32", "v33", "v34"});
// clang-format on
// Die total plus punch total, on the window below the pages.
inline constexpr Campo TotaleStampo{"txt35", "v35",   "Costo totale lavorazione stampo",
                                    nullptr, nullptr, RuoloCampo::Risultato};

inline constexpr std::array<const Campo*, 35> TuttiICampi = [] {
    std::array<const Campo*, 35> tutti{};
    const auto matrice = campiDi(Matrice), punzone = campiDi(Punzone);
    std::copy(matrice.begin(), matrice.end(), tutti.begin());
    std::copy(punzone.begin(), punzone.end(), tutti.begin() + 17);
    tutti[34] = &TotaleStampo;
    return tutti;
}();
inline constexpr TabellaCampi Tabella{Foglio::Lavorazioni, "Lavorazioni su matrice e punzone", "Lavorazioni",
                                      TuttiICampi};

// Which parameter is the milling rate for a depth, given the band limits p1 and p2: up to p1
// (included) p4, up to p2 (included) p5, above p2 p6, whatever the third limit and whatever
// the order of the limits.
int bandaFresatura(double profondita, double p1, double p2);

// Writes txt7, txt10, txt13, txt14, txt16, txt17 and txt23, txt27, txt30, txt31, txt33, txt34,
// txt35 from the other fields. The texts are those of a zero-filled sheet: an empty text is a
// text that is not a number here.
std::optional<Guasto> calcola(Testi& testi, const std::optional<RigaParametri>& parametri);
// The same calculation, recording every step in the trace as it is computed (none when null).
std::optional<Guasto> calcolaTracciato(Testi& testi, const std::optional<RigaParametri>& parametri,
                                       Traccia* traccia);

} // namespace offertix::Lavorazioni
