#pragma once
// EffettoTariffe: which models a set of rates moves. Every model's last revision is read in bulk
// with its frozen copies; one whose frozen rates equal the reference ones is passed over before
// any calculation; the others are computed again at the reference rates (Ricalcolo), and a model
// is listed when that total differs from its last revision's, with the rates that cause it.
// Plain values, tested without a window; the window fills as the models are read.

#include "core/esito.h"
#include "core/righe.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace offertix {

class Archivio;

struct VoceEffetto {
    qint32 codice = 0;
    QString descr, cliente;
    QString data; // the last revision's, ISO, local time
    int revisione = 0;
    double totale = 0;      // the last revision's "Costo totale compreso aggiuntivi" (v11)
    double ricalcolato = 0; // the same at the reference rates
    QList<int> cause;       // the parameters (1 .. 21) that move it, once known
    bool causeNote = false; // whether cause has been worked out
};

class EffettoTariffe {
public:
    // Told each model read (voce: the model when it is listed, else nullptr) and how many were
    // read so far; false stops the reading.
    using Passo = std::function<bool(const VoceEffetto* voce, int letti)>;
    // Walks the register. Models whose last revision has no frozen rates, or whose sheets do not
    // compute at the reference rates, are passed over (counted in nonRicalcolabili). With
    // conCause false the rates that cause each difference are left for cause() (each costs
    // further recomputations, which a window needs only for the rows it shows).
    static Esito<void> scorri(const Archivio& archivio, const RigaParametri& riferimento, const Passo& passo,
                              int* nonRicalcolabili = nullptr, bool conCause = true);
    // The rates that cause a listed model's difference, from its revision's frozen copies.
    static Esito<QList<int>> cause(const Archivio& archivio, const VoceEffetto& voce,
                                   const RigaParametri& riferimento);
    // The whole listing at once.
    static Esito<QList<VoceEffetto>> elenca(const Archivio& archivio, const RigaParametri& riferimento);
};

} // namespace offertix
