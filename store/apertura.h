#pragma once
// Apertura: opening a register, and what the opening leaves running beside the program's start.
// A SQLite file may be opened with its quick check aside: the check, and the main window's list
// read on the check's connection, belong to the opening, which hands the list to the start-up
// code when it arrives and gives the register only a gate (Varco) that its first write and its
// reads of revisions pass.
//
// Promises: while a check runs aside, nothing is written to the file before it has spoken, and
// a file found damaged is treated as damage met during the session (Archivio::danneggiato, the
// avviso of quandoDanneggiato, every write refused). The register lives as long as its opening,
// which stops the check before closing the register.

#include "core/esito.h"
#include "store/archivio.h"
#include "store/elencocompatto.h"
#include "store/varco.h"

#include <QString>
#include <functional>
#include <memory>

namespace offertix {

class VerificaInDisparte;

class Apertura final : private Varco {
public:
    // As Archivio::apri. With verifica InDisparte, a file that already holds everything the
    // program makes opens without waiting for the quick check: the check runs on a connection
    // of its own while the program reads and shows the register, and the first write waits for
    // it. A file that needs a table or an index made is checked at once, as with Subito.
    static Esito<std::unique_ptr<Apertura>> apri(const QString& percorso, int attesaMs = 10000,
                                                 ResocontoApertura* resoconto = nullptr,
                                                 Archivio::Verifica verifica = Archivio::Verifica::Subito);
    // As Archivio::apriServer: a server has no check aside, and nothing arrives aside.
    static Esito<std::unique_ptr<Apertura>> apriServer(const QString& stringa, const QString& nome,
                                                       Archivio::Verifica verifica = Archivio::Verifica::Subito);
    ~Apertura();
    Apertura(const Apertura&) = delete;
    Apertura& operator=(const Apertura&) = delete;

    Archivio& archivio() { return *m_archivio; }
    // The register for an owner of its own, when nothing of the opening runs aside (then this
    // opening is spent); nullptr while a check runs aside.
    std::unique_ptr<Archivio> prendiArchivio();

    // Whether the check aside still runs (its result not yet taken).
    bool verificaInCorso() const { return m_verifica && !m_conclusa; }
    // Whether the main window's list is still being read aside, and fatto called from the
    // event loop, in this thread, when it has been (at once from the event loop when it
    // already has, or when nothing is read aside).
    bool elencoInArrivo() const;
    void quandoElencoPronto(std::function<void()> fatto);
    // The list read aside, the first time, waiting for it if need be; otherwise (taken
    // already, dropped by a write, nothing read aside) ElencoCompatto::leggi of the register.
    Esito<ElencoCompatto> leggiElenco();

private:
    explicit Apertura(std::unique_ptr<Archivio> archivio);
    void primaDiScrivere() override;
    std::optional<VerificaInDisparte::Risultato> esito() override;

    std::unique_ptr<Archivio> m_archivio;
    // Declared after the register: it goes first, its connection before the register's.
    std::unique_ptr<VerificaInDisparte> m_verifica;
    bool m_conclusa = true;
};

} // namespace offertix
