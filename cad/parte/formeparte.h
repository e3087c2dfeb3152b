#pragma once
// The solids of a part file as Open CASCADE shapes, checked and oriented as LettoreParte
// measures them: for the readers inside offertix-parte only (this header is Open CASCADE's).

#include <TopoDS_Shape.hxx>
#include <optional>
#include <string>
#include <vector>

namespace offertix::cad {

struct SolidoForma {
    std::string nome;  // as the file names it; empty when it does not
    TopoDS_Shape forma; // the right way out
    double volumeMm3 = 0;
};

struct FormeLette {
    std::string unita;               // the file's length unit as it names it
    std::vector<SolidoForma> solidi; // never empty
};

struct EsitoForme {
    std::optional<FormeLette> forme;
    std::string errore; // the reason, when forme is empty
    bool memoria = false;
};

// The file checked (as leggiParte checks it), read, and each solid in the file's order oriented
// the right way out; a solid that cannot be is the reason.
EsitoForme leggiForme(const std::string& percorso);

} // namespace offertix::cad
