#include "cad/selettore.h"

#include "cad/automazionefile.h"

namespace offertix::cad {

Selettore::Selettore(Automazione& applicazione, QString lettore)
    : m_applicazione(applicazione), m_lettore(std::move(lettore)) {}

Selettore::~Selettore() = default;

Automazione& Selettore::attuale() const {
    return m_file ? static_cast<Automazione&>(*m_file) : m_applicazione;
}

Selettore::DaFile::DaFile(Selettore& selettore, const QString& file, Avanzamento* avanzamento)
    : m_selettore(selettore) {
    m_selettore.m_file = std::make_unique<AutomazioneFile>(file, m_selettore.m_lettore);
    m_selettore.m_file->impostaAvanzamento(avanzamento);
}

Selettore::DaFile::~DaFile() {
    m_selettore.m_file.reset();
}

} // namespace offertix::cad
