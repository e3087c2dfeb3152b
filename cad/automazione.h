#pragma once
// Automazione: the automation chain of the CAD application that runs beside the program, one
// call per step of a reading. Each object obtained is an opaque handle that the caller lets go
// of with rilascia(). A step that fails gives nullopt. Back ends: FreeCAD through its bridge
// (Linux), Solid Edge through COM (Windows), and the fake of the tests.

#include "cad/solido.h"

#include <QString>
#include <optional>
#include <vector>

namespace offertix::cad {

using Oggetto = quint64;

class Automazione {
public:
    virtual ~Automazione() = default;

    // The application's name as the attach message gives it ("FreeCAD", "Solid Edge").
    virtual QString applicazione() const = 0;

    // Attaches to the running application; never starts it, never opens a file.
    virtual std::optional<Oggetto> collega() = 0;
    virtual std::optional<Oggetto> documentoAttivo(Oggetto applicazione) = 0;
    virtual std::optional<Oggetto> modelli(Oggetto documento, qint16 indice) = 0;
    virtual std::optional<Oggetto> corpo(Oggetto modello) = 0;
    virtual std::optional<double> volume(Oggetto corpo) = 0; // m3
    virtual std::optional<Oggetto> facce(Oggetto corpo, qint16 argomento) = 0;
    virtual std::optional<qint32> conta(Oggetto facce) = 0;
    virtual std::optional<Oggetto> faccia(Oggetto facce, qint32 indice) = 0; // from 1
    virtual std::optional<double> area(Oggetto faccia) = 0;                  // m2
    virtual void rilascia(Oggetto oggetto) = 0;

    // The areas of faces 1..n in order, each nullopt where the face or its area fails. The
    // default walks faccia, area, rilascia one face at a time; a back end with round trips
    // may send the requests ahead, as long as each face keeps its own answer.
    virtual std::vector<std::optional<double>> aree(Oggetto facce, qint32 n);

    // True when the application was lost after the attach (the link to it dropped, or it
    // stopped speaking the chain's protocol): what was read since is not a reading. Cleared
    // by the next attach.
    virtual bool persa() const { return false; }

    // The solids of the document that a reading may be meant for, in the order a choice
    // offers them (what the user points at or sees comes first). nullopt: this back end lists
    // none, and its first model is the part.
    virtual std::optional<std::vector<Solido>> solidi(Oggetto /*documento*/) { return std::nullopt; }
    // The model of the i-th of those solids (from 1), or of all of them as one part (0).
    virtual std::optional<Oggetto> solido(Oggetto /*documento*/, qint32 /*indice*/) { return std::nullopt; }
    // True when the back end lists solids: then a missing document or a document with no solid
    // is told to the user, not read as 0.
    virtual bool elencaSolidi() const { return false; }
    // True when the user stopped the attach's reading: nothing is to be written, nothing told.
    virtual bool annullata() const { return false; }

    // The message a failed attach shows; empty shows none (a failure already told once).
    virtual QString avvisoCollegamento() {
        return QStringLiteral("%1 deve essere attivo !").arg(applicazione());
    }
};

} // namespace offertix::cad
