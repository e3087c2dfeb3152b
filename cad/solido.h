#pragma once
// Solido: one solid of the part the user may be asking for, as a choice among several
// solids shows it. Volumes and areas in the chain's units (m3, m2), lengths in mm.

#include <QString>
#include <array>

namespace offertix::cad {

struct Solido {
    QString nome;                    // as the file or the document names it; empty for none
    double volume = 0;               // m3
    double area = 0;                 // m2, all its faces
    std::array<double, 6> scatola{}; // bounding box: xmin, ymin, zmin, xmax, ymax, zmax in mm
    QString guasto;                  // why it cannot be measured (inside out for good); empty: it can

    bool operator==(const Solido&) const = default;
};

} // namespace offertix::cad
