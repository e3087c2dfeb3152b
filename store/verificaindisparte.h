#pragma once
// SQLite's quick check of a whole register file, run on a read-only connection of its own in a
// thread of its own, while the program goes on with its first reads and paints its window. On
// a large register the check reads every page of the file (a fifth of a second for 100,000
// models), which the user would otherwise wait for before seeing anything.
//
// Promises: the result is known before the store writes anything (Archivio waits for it at
// its first write); when the application's event loop runs, concluso is called in it as soon
// as the result is there, so a damaged file is reported even if nothing is ever written.
// Destroying it interrupts the check and waits for its thread.
//
// The thread first reads the models' list for the main window on the same connection
// (ElencoCompatto), about as long as a bare scan of Modello, while the file's opening checks it
// and the window is built and painted; the check follows once the opening has accepted the
// file. The list is given once, and only until the store writes: it is the register as it was
// opened.

#include "store/elencocompatto.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace offertix {

class VerificaInDisparte {
public:
    enum class Stato {
        Integro,     // quick_check answered "ok"
        Danneggiato, // it found faults, or SQLite found the file malformed while checking
        NonEseguita, // it could not run (the file held, interrupted, no SQLite of our own)
    };
    struct Risultato {
        Stato stato = Stato::NonEseguita;
        int guasti = 0;          // lines of quick_check other than "ok" (100 at most)
        QString motivo;          // SQLite's reason when it could not run or met a malformed page
        bool revisioniDaFare = false; // the file has summaries without their first revision
    };

    // Opens percorso on a read-only connection of its own and reads the list there at once,
    // before the owner has checked the file. The check waits for procedi, which the owner calls
    // once it has accepted the file (else it destroys this); revisioniMancanti is a read-only
    // query whose single number is positive when some summaries lack their first revision (run
    // only on a sound file). nullptr when this build cannot check aside (then the caller checks
    // at once).
    static std::unique_ptr<VerificaInDisparte> avviaElenco(const QString& percorso);
    void procedi(const QString& revisioniMancanti, std::function<void()> concluso);
    ~VerificaInDisparte();
    VerificaInDisparte(const VerificaInDisparte&) = delete;
    VerificaInDisparte& operator=(const VerificaInDisparte&) = delete;

    // The result, waiting for it when the check still runs.
    Risultato attendi();

    // Whether the list is still being read (not yet there, taken or dropped).
    bool elencoInLettura() const;
    // fatto is called once, in the owner's thread from the event loop, when the list has been
    // read (or could not be); at once from the event loop when it already has.
    void quandoElencoPronto(std::function<void()> fatto);
    // The list, waiting for it when it is still being read; nullopt when it could not be read,
    // or was already taken or dropped.
    std::optional<ElencoCompatto> prendiElenco();
    // The register is about to change: the list read aside is no longer its list.
    void scartaElenco();

    struct Condiviso;

private:
    VerificaInDisparte() = default;
    std::shared_ptr<Condiviso> m_condiviso;
};

} // namespace offertix
