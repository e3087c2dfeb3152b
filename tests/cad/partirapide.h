#pragma once
// Moulded parts for the quick quote's tests, written by Open CASCADE itself at test time.
// Every length in millimetres; the file's format follows its extension (.step/.stp, .brep).

#include "tests/cad/partiprova.h"

#include <string>

namespace offertix::prova {

enum class Stampata {
    Scatola,  // 100 x 200 x 50 from the origin
    Cilindro, // radius 20, axis along Z through x 30, y 40, from z 0 to 100
    Flangia,  // a 200 x 200 x 10 flange from the origin, under a 50 x 50 x 30 boss at its
              // middle (x and y 75 to 125, z 10 to 40), fused into one solid
    Bicono,   // two frusta on the axis Z through the origin, base to base: radius 20 at z 0
              // widening to 30 at z 10, narrowing again to 20 at z 40, fused into one solid
    Tronco,   // a frustum on the axis Z: radius 30 at z 0, 20 at z 40
};

bool scriviStampata(Stampata forma, Unita unita, const std::string& percorso);

} // namespace offertix::prova
