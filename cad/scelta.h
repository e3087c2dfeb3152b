#pragma once
// Scelta: which of several solids a reading measures, asked of the user (a window, in the
// sheets) once per press of a button: the same list asked again gives the same answer
// without asking, so a button that reads a volume and then a surface measures one solid.

#include "cad/solido.h"

#include <QtGlobal>
#include <optional>
#include <vector>

namespace offertix::cad {

class Scelta {
public:
    virtual ~Scelta() = default;

    // 0: all the solids together; i from 1: the i-th alone; nullopt: the user cancelled.
    std::optional<qint32> scegli(const std::vector<Solido>& solidi);

protected:
    // Asks the user; only called with two solids or more.
    virtual std::optional<qint32> chiedi(const std::vector<Solido>& solidi) = 0;

private:
    std::optional<std::vector<Solido>> m_elenco;
    std::optional<qint32> m_risposta;
};

} // namespace offertix::cad
