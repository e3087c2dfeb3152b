#pragma once
// DivisioneParte: a moulded part split at its parting plane, for a quick quote, read through
// Open CASCADE inside offertix-parte (like LettoreParte, whose file checks and reasons it
// shares). One solid of the file (the largest by volume when asked for 0) is split by the plane
// across the opening axis (X, Y or Z of the file), and each side measured: the die's towards
// +axis, the punch's towards -axis.
//
// The parting plane, when it is not given, is at the part's largest section across the axis.
// The section's area is followed along the axis through the part's faces (the divergence
// theorem on the part below the plane): exactly for walls along the axis and faces square to
// it, which need no triangulation, and on the triangulation of any other face (a draft, a
// dome), between two of whose node heights it is a quadratic in the height, so that each
// stretch's maximum is exact. Where the largest section is reached at a single height (a
// curved wall, as a cylinder's across its axis) that height is refined on the exact geometry
// by sectioning the solid itself. Where it holds over an interval (a box's along any axis, a
// flange's thickness), the plane is at the middle of that interval: a box is parted at
// mid-height. Should the largest section hold over several separate stretches, the longest one
// is taken, and of equal ones the lowest.
//
// For each side: the height from the plane to the part's furthest point on that side, the
// part's volume there (integrated on the side of fewer faces; the other side's is the whole
// solid's less that), the area of the part's own faces there (the cut faces on the plane are
// not the part's; a face of the part that lies on the plane itself counts to the side whose
// material it bounds, the one its outward normal points away from), and the footprint: that
// side's exact bounding box across the axis. A given plane outside the part, or one that
// leaves a side with nothing, is refused with an Italian reason; lengths in mm, areas in mm2,
// volumes in mm3, in the file's coordinates converted to millimetres.

#include <array>
#include <optional>
#include <string>

namespace offertix::cad {

struct LatoDiviso {
    double altezzaMm = 0;
    double volumeMm3 = 0;
    double areaMm2 = 0;
    std::array<double, 2> ingombroMm{}; // across the axis, in the file's axes' order
};

struct ParteDivisa {
    std::string nome;          // the measured solid's name as the file gives it; may be empty
    int solidi = 0;            // how many solids the file holds
    int solido = 0;            // the one measured, 1-based
    bool ilPiuGrande = false;  // chosen as the largest because 0 was asked and there are several
    int asse = 2;              // 0 X, 1 Y, 2 Z
    double pianoMm = 0;
    bool pianoAutomatico = false;
    LatoDiviso matrice; // +axis
    LatoDiviso punzone; // -axis
};

struct EsitoDivisione {
    std::optional<ParteDivisa> parte;
    std::string errore; // the reason, when parte is empty
    bool memoria = false;
};

// asse: 0 X, 1 Y, 2 Z. piano: nullopt for the largest section. solido: 1-based, 0 the largest.
EsitoDivisione dividiParte(const std::string& percorso, int asse, std::optional<double> pianoMm, int solido);

} // namespace offertix::cad
