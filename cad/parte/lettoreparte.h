#pragma once
// LettoreParte: what a part file (STEP, IGES, BREP) holds for the measurement chain, read
// through Open CASCADE: the file's first solid in the file's order, its volume in mm3 and the
// area of each of its faces in mm2 (each distinct face once, as FreeCAD lists them). Units
// are the file's own, converted to millimetres by the readers. The file is checked first
// (a regular file, readable by this user by its permission bits, not empty, not too large,
// a known extension); every failure comes back as an Italian reason, never as an exception.
// Open CASCADE can crash or loop on damaged input: this runs only inside offertix-parte, a
// process of its own that the program starts with a time limit.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace offertix::cad {

struct ParteLetta {
    std::string unita; // the file's length unit as it names it
    double volumeMm3 = 0;
    std::vector<std::optional<double>> aree; // mm2; nullopt where a face could not be measured
};

struct EsitoParte {
    std::optional<ParteLetta> parte;
    std::string errore; // the reason, when parte is empty
};

// Larger files are refused: Open CASCADE would need tens of GB for them.
constexpr std::uint64_t DimensioneMassimaParte = 2ull * 1024 * 1024 * 1024;

EsitoParte leggiParte(const std::string& percorso);

} // namespace offertix::cad
