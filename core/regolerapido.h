#pragma once
// The shop's rules for a quick quote from a part file: how much steel a half's raw block keeps
// around and under the part's cavity, and the shares of the machining sheet that a part file
// cannot tell. One row, stored beside the shop's details; these values stand while none is.

namespace offertix {

struct RegoleRapido {
    double muro = 40;      // side wall, mm on each side of the part's footprint
    double fondo = 30;     // floor under each cavity, mm
    // A mould half's cavity is milled out of its block and its whole surface finished: the
    // shares a first price starts from, until the shop sets its own practice.
    double fresato = 100;    // "% Vol Fresato" of both halves
    double tornito = 0;      // "% Vol Tornito" of both halves
    double rilavorare = 100; // "% Sup da rilavorare" of both halves

    bool operator==(const RegoleRapido&) const = default;
};

} // namespace offertix
