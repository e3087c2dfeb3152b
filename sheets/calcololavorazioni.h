#pragma once
// The machining calculation of the die and the punch, as a plain function of the sheet's field
// texts and the parameter row, so that the arithmetic is checked with tables and no window.
//
// Promises: the steps run in a fixed order, one double operation at a time; every later step
// reads the texts that earlier steps wrote, so the totals are sums of the values as shown. The
// roughing removed volumes (txt6, txt22) are read, never recomputed. The first failure stops
// the calculation and comes back; the results written before it stay in the texts.

#include "core/calcolo.h"

#include <optional>

namespace offertix::Lavorazioni {

// The text fields of one mould half: the one table that the calculation, the window (its
// layout, its acquisitions, its load and its confirm) and the tests read.
struct CampiMezzo {
    const char* fresato;    // % of the removed volume that is milled
    const char* tornito;    // % that is turned
    const char* profondita; // milling depth
    const char* grezzo;     // raw block volume ("Acquisisci")
    const char* lavorato;   // machined part volume ("Acquisisci")
    const char* calcolato;  // removed roughing volume, written by the acquisitions only
    const char* costoSgrossatura;
    const char* supRilavorare; // % of the surface to rework
    const char* superficie;
    const char* costoFinitura;
    const char* grezzoForatura; // volume before drilling
    const char* lavoratoForatura;
    const char* volForatura;
    const char* costoForatura;
    const char* tempo; // EDM hours
    const char* costoErosione;
    const char* totale;
};

// clang-format off
inline constexpr CampiMezzo Matrice{"txt1", "txt2", "txt3", "txt4", "txt5", "txt6", "txt7",
                                    "txt8", "txt9", "txt10",
                                    "txt11", "txt12", "txt13", "txt14",
                                    "txt15", "txt16", "txt17"};
inline constexpr CampiMezzo Punzone{"txt18", "txt19", "txt24", "txt20", "txt21", "txt22", "txt23",
                                    "txt25", "txt26", "txt27",
                                    "txt28", "txt29", "txt30", "txt31",
                                    "txt32", "txt33", "txt34"};
// clang-format on
inline constexpr const char* TotaleStampo = "txt35"; // die total plus punch total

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
