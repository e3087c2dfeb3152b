#pragma once
// Part files for the tests, written by Open CASCADE itself at test time: a box, a pocketed
// box, several solids in one file, an assembly, a surface model with no solid, a faceted
// solid, in millimetres or in inches. Every length is given in millimetres.

#include <string>

namespace offertix::prova {

enum class Forma {
    Scatola,    // 100 x 200 x 100: 2,000,000 mm3, 100,000 mm2
    Tasca,      // that box with a 20 x 20 x 50 pocket from the top: 1,980,000 mm3, 104,000 mm2
    Solidi,     // a 10 mm cube, then the box, as two solids of one compound
    Assieme,    // an assembly of a 10 mm cube ("Cubo") placed at x 300, then the box ("Scatola")
    Superficie, // the box's faces with no solid
    Faccette,   // the pocketed box, as a faceted B-rep in STEP (planar faces bounded by loops of points)
    Rovesciato, // the box as a closed solid turned inside out (its faces pointing inwards)
    RovesciatoAperto, // the box without one face, as a solid: open, it measures -1,600,000 mm3
    Molti       // 400 blocks 50 x 50 x 50 mm, each with a 30 mm pocket open at the top: one compound
};
enum class Unita { Mm, Pollici };

// The file's format follows its extension (.step/.stp, .igs/.iges, .brep); BREP has no unit.
bool scriviParte(Forma forma, Unita unita, const std::string& percorso);

} // namespace offertix::prova
