#pragma once
// AutomazioneSolidEdge: the automation chain of a running Solid Edge, the back end of the
// Windows build. It only hands each step to CatenaSolidEdge, the Qt-free COM chain (late-bound
// IDispatch calls, a message filter that retries while Solid Edge is busy, every interface
// released); the attach message names "Solid Edge".

#include "cad/automazione.h"

#include <memory>

namespace offertix::cad {

namespace solidedge {
class CatenaSolidEdge;
}

class AutomazioneSolidEdge final : public Automazione {
public:
    AutomazioneSolidEdge();
    ~AutomazioneSolidEdge() override;
    AutomazioneSolidEdge(const AutomazioneSolidEdge&) = delete;
    AutomazioneSolidEdge& operator=(const AutomazioneSolidEdge&) = delete;

    QString applicazione() const override;
    std::optional<Oggetto> collega() override;
    std::optional<Oggetto> documentoAttivo(Oggetto applicazione) override;
    std::optional<Oggetto> modelli(Oggetto documento, qint16 indice) override;
    std::optional<Oggetto> corpo(Oggetto modello) override;
    std::optional<double> volume(Oggetto corpo) override;
    std::optional<Oggetto> facce(Oggetto corpo, qint16 argomento) override;
    std::optional<qint32> conta(Oggetto facce) override;
    std::optional<Oggetto> faccia(Oggetto facce, qint32 indice) override;
    std::optional<double> area(Oggetto faccia) override;
    void rilascia(Oggetto oggetto) override;

private:
    std::unique_ptr<solidedge::CatenaSolidEdge> m_catena;
};

} // namespace offertix::cad
