#include "cad/scelta.h"

namespace offertix::cad {

std::optional<qint32> Scelta::scegli(const std::vector<Solido>& solidi) {
    if (m_elenco && *m_elenco == solidi)
        return m_risposta;
    m_risposta = chiedi(solidi);
    if (m_risposta && (*m_risposta < 0 || size_t(*m_risposta) > solidi.size()))
        m_risposta.reset();
    m_elenco = solidi;
    return m_risposta;
}

} // namespace offertix::cad
