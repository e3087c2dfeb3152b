#pragma once
// AutomazioneDifferita: the FreeCAD chain (AutomazioneFreeCAD) out of a module of its own,
// loaded at the first reading instead of with the program. The chain speaks to the bridge
// over Qt Network's local socket: a start that reads nothing maps neither Qt Network nor the
// libraries behind it (Kerberos, libproxy...).
//
// Promises: once loaded, every step is the module's chain unchanged. A module that cannot be
// loaded makes the attach fail, and the attach's message says why (the module's path and the
// loader's reason); every other step then fails too.

#include "cad/automazione.h"

#include <QString>
#include <memory>

namespace offertix::cad {

class AutomazioneDifferita : public Automazione {
public:
    // The module's file (offertix-freecad.so); nothing is loaded yet.
    explicit AutomazioneDifferita(QString modulo);
    ~AutomazioneDifferita() override;
    AutomazioneDifferita(const AutomazioneDifferita&) = delete;
    AutomazioneDifferita& operator=(const AutomazioneDifferita&) = delete;

    // The module beside the program (a build folder), else in lib/offertix/freecad beside
    // its bin folder (an installed program).
    static QString moduloDelProgramma();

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
    std::vector<std::optional<double>> aree(Oggetto facce, qint32 n) override;
    bool persa() const override;
    std::optional<std::vector<Solido>> solidi(Oggetto documento) override;
    std::optional<Oggetto> solido(Oggetto documento, qint32 indice) override;
    bool elencaSolidi() const override;
    QString avvisoCollegamento() override;

    // Whether the module has been loaded (for the tests: nothing loads before a reading).
    bool caricata() const { return m_catena != nullptr; }

private:
    // The chain, loaded at the first call; nullptr (and m_motivo set) when it cannot be.
    Automazione* catena();

    QString m_modulo;
    std::unique_ptr<Automazione> m_catena;
    QString m_motivo;
};

} // namespace offertix::cad

// The module's one entry point: a new chain to the FreeCAD bridge, owned by the caller.
#define OFFERTIX_CATENA_FREECAD "offertix_catena_freecad"
