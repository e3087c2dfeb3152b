#pragma once
// LettoreParte: what a part file (STEP, IGES, BREP) holds for the measurement chain, read
// through Open CASCADE: every solid in the file's order (an assembly's components placed as
// the assembly places them), each with its name when the file gives one, its volume in mm3,
// its bounding box in mm and the area of each of its faces in mm2 (each distinct face once,
// as FreeCAD lists them). Units are the file's own, converted to millimetres by the readers.
// A closed solid whose faces point inwards (its volume comes out negative) is turned the
// right way out; one that cannot be is refused with the reason. The file is checked first (a
// regular file, readable by this user by its permission bits, not empty, not too large, a
// known extension); every failure comes back as an Italian reason, never as an exception.
// Open CASCADE can crash or loop on damaged input: this runs only inside offertix-parte, a
// process of its own that the program starts with a time and a memory limit.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace offertix::cad {

struct SolidoLetto {
    std::string nome; // as the file names it; empty when it does not
    double volumeMm3 = 0;
    double areaMm2 = 0;                 // the sum of the faces that could be measured
    std::array<double, 6> scatola{};    // xmin, ymin, zmin, xmax, ymax, zmax in mm
    std::vector<std::optional<double>> aree; // mm2; nullopt where a face could not be measured
};

struct ParteLetta {
    std::string unita; // the file's length unit as it names it
    std::vector<SolidoLetto> solidi; // never empty
};

struct EsitoParte {
    std::optional<ParteLetta> parte;
    std::string errore; // the reason, when parte is empty
    bool memoria = false; // the reading ran out of memory (the reason then says nothing more)
};

// Larger files are refused: Open CASCADE would need tens of GB for them.
constexpr std::uint64_t DimensioneMassimaParte = 2ull * 1024 * 1024 * 1024;

EsitoParte leggiParte(const std::string& percorso);

} // namespace offertix::cad
