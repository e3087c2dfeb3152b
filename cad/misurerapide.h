#pragma once
// What a quick quote needs of a moulded part: the part split at its parting plane across the
// mould's opening direction, and for each side (the die's, towards +axis; the punch's, towards
// -axis) the part's height from the plane, its volume, the area of the part's own faces on
// that side (the cut is not the part's) and its footprint across the opening direction. Read
// by offertix-parte, in a process of its own under the limits of a part reading; lengths in
// mm, areas in mm2, volumes in mm3, in the file's coordinates.

#include "core/esito.h"

#include <QString>
#include <array>
#include <optional>

namespace offertix::cad {

enum class Asse { X = 0, Y = 1, Z = 2 };

// What the estimator chooses before the reading.
struct SceltaRapida {
    Asse apertura = Asse::Z;
    // The parting plane's height along the opening axis, in the file's coordinates; nullopt: at
    // the part's largest section across that axis.
    std::optional<double> pianoMm;
    // Which solid of the file, 1 for the first in the file's order; 0: the largest by volume.
    int solido = 0;

    bool operator==(const SceltaRapida&) const = default;
};

// One side of the part.
struct LatoParte {
    double altezzaMm = 0;              // from the plane to the part's furthest point on this side
    double volumeMm3 = 0;              // the part's volume on this side of the plane
    double areaMm2 = 0;                // the part's own faces on this side (not the cut)
    std::array<double, 2> ingombroMm{}; // the side's bounding box across the axis, in the order
                                        // of the file's axes (Z: X then Y; X: Y then Z; Y: X then Z)

    bool operator==(const LatoParte&) const = default;
};

struct MisureRapide {
    QString nomeSolido;     // as the file names the solid measured; may be empty
    int solidi = 0;         // how many solids the file holds
    int solido = 0;         // which one was measured, 1-based in the file's order
    bool ilPiuGrande = false; // chosen as the largest because the choice was 0 and the file holds several
    Asse apertura = Asse::Z;
    double pianoMm = 0;     // where the part was split
    bool pianoAutomatico = false; // at the largest section, not typed
    LatoParte matrice;      // +axis side
    LatoParte punzone;      // -axis side
};

// The seam a quick quote's windows read the part through: the real one runs offertix-parte,
// a test's returns what it is given.
class MisuratoreRapido {
public:
    virtual ~MisuratoreRapido() = default;
    // The part's measures, or the Italian reason it cannot be measured (no solid in the file,
    // a plane outside the part, a file that cannot be read). An interrupted reading (the
    // estimator's "Annulla" in the progress window) comes back as an error whose text is empty.
    virtual Esito<MisureRapide> misura(const QString& file, const SceltaRapida& scelta) = 0;
};

} // namespace offertix::cad
