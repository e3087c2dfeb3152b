#include "cad/automazionesolidedge.h"

#include "cad/solidedge/catenasolidedge.h"

namespace offertix::cad {

namespace {

std::optional<Oggetto> comeOggetto(std::optional<solidedge::CatenaSolidEdge::Oggetto> preso) {
    if (!preso)
        return std::nullopt;
    return Oggetto(*preso);
}

} // namespace

AutomazioneSolidEdge::AutomazioneSolidEdge() : m_catena(std::make_unique<solidedge::CatenaSolidEdge>()) {}

AutomazioneSolidEdge::~AutomazioneSolidEdge() = default;

QString AutomazioneSolidEdge::applicazione() const {
    return QString::fromUtf8(solidedge::CatenaSolidEdge::applicazione);
}

std::optional<Oggetto> AutomazioneSolidEdge::collega() {
    return comeOggetto(m_catena->collega());
}

std::optional<Oggetto> AutomazioneSolidEdge::documentoAttivo(Oggetto applicazione) {
    return comeOggetto(m_catena->documentoAttivo(applicazione));
}

std::optional<Oggetto> AutomazioneSolidEdge::modelli(Oggetto documento, qint16 indice) {
    return comeOggetto(m_catena->modelli(documento, indice));
}

std::optional<Oggetto> AutomazioneSolidEdge::corpo(Oggetto modello) {
    return comeOggetto(m_catena->corpo(modello));
}

std::optional<double> AutomazioneSolidEdge::volume(Oggetto corpo) {
    return m_catena->volume(corpo);
}

std::optional<Oggetto> AutomazioneSolidEdge::facce(Oggetto corpo, qint16 argomento) {
    return comeOggetto(m_catena->facce(corpo, argomento));
}

std::optional<qint32> AutomazioneSolidEdge::conta(Oggetto facce) {
    const auto n = m_catena->conta(facce);
    if (!n)
        return std::nullopt;
    return qint32(*n);
}

std::optional<Oggetto> AutomazioneSolidEdge::faccia(Oggetto facce, qint32 indice) {
    return comeOggetto(m_catena->faccia(facce, indice));
}

std::optional<double> AutomazioneSolidEdge::area(Oggetto faccia) {
    return m_catena->area(faccia);
}

void AutomazioneSolidEdge::rilascia(Oggetto oggetto) {
    m_catena->rilascia(oggetto);
}

} // namespace offertix::cad
