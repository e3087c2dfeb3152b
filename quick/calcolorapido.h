#pragma once
// The quick quote of a moulded part: from the part's measures (cad::MisureRapide) and the shop's
// rules, each half's machining fields as an estimator would type them, then the three sheets'
// and the summary's own calculations over them, in the order their confirms run, with the
// parameter row given. No formula of a sheet is written here: only what the part and the rules
// say goes into the fields.
//
// What goes where (the die is the +axis side, the punch the -axis side):
// - machining, each half: "Vol del grezzo" = (footprint + 2 walls) x (height on that side +
//   floor), in dm3; "Vol lavorato" = block - the part's volume on that side; "Vol calcolato" =
//   their difference as the roughing acquisition takes it; "Profondità di fresatura" = the
//   height on that side, mm; "Superficie" = the part's own area on that side, dm2; the three
//   shares from the rules; drilling: "Vol del grezzo" and "Vol lavorato" both the machined
//   volume (nothing drilled); EDM hours 0.
// - materials: the two raw-block volumes as the machining confirm publishes them, the removed
//   volumes for the mould bases' seats, flat parting for both halves, a sprue (the sheet's own
//   starting choices), no ejectors, treatments or standard parts.
// - additional costs: no design hours and no surcharges.
// - summary: the eleven amounts from what the three confirms publish.

#include "cad/misurerapide.h"
#include "core/calcolo.h"
#include "core/regolerapido.h"
#include "core/righe.h"
#include "sheets/calcolomateriali.h"

#include <QString>
#include <array>
#include <optional>

namespace offertix::Rapido {

// One half's block as the rules make it, mm: the two sides across the opening axis, then its
// height along it.
using Blocco = std::array<double, 3>;

struct Preventivo {
    Blocco bloccoMatrice{}, bloccoPunzone{};
    // Each sheet's texts as its confirm leaves them ("txt1" ...), the summary's too.
    Testi lavorazioni, materiali, costi, riepilogo;
    Materiali::Membri membri;
    // The rows each confirm stores ("v1" ..., Materiali's "p1" to "p3" too).
    Riga rigaLavorazioni, rigaMateriali, rigaCosti, rigaTotali;
};

// Which calculation stopped, and why.
struct Fallimento {
    Foglio foglio;
    Guasto guasto;
};

// The block of one side: footprint + 2 walls across the axis, height + floor along it.
Blocco blocco(const cad::LatoParte& lato, const RegoleRapido& regole);

// The whole quote. nullopt on success, with esito filled; else the first failure (a missing or
// empty rate, a result too large).
std::optional<Fallimento> calcola(const cad::MisureRapide& misure, const RegoleRapido& regole,
                                  const std::optional<RigaParametri>& parametri, Preventivo& esito);

// The failure as the estimator reads it.
QString descrivi(const Fallimento& fallimento);

} // namespace offertix::Rapido
