#pragma once
// Spiegazione: why the amounts of a model moved between two revisions. Each revision's frozen
// copies (sheet rows and parameter row) are run again through the sheets' own calculations, in
// the order the sheets publish to one another (machining, materials, additional costs, summary);
// then, for each input or rate that differs, the older revision is run once more with only that
// value taken from the newer one, the rest held. The change that one value alone makes to each
// amount is its share; what the shares do not account for is the joint effect of values that
// changed together (a product of two changed operands). Plain values, tested without a window.

#include "core/calcolo.h"
#include "core/traccia.h"
#include "history/confronto.h"
#include "store/archivio.h"

#include <QHash>
#include <QList>
#include <QString>

namespace offertix::Spiegazione {

// "Lavorazioni.v7", "Materiali.v19", "Costi.v5", "Totali.v11" ... to the amount recomputed.
using Importi = QHash<QString, double>;

// Every amount the calculations give from a revision's frozen copies; an amount a calculation
// could not reach (a value that is not a number, a missing rate) is absent.
Importi importi(const CopiaRevisione& copia);
// Only the summary's "Costo totale stampo" of the same calculations (Totali.v11), or nullopt.
std::optional<double> totale(const CopiaRevisione& copia);

struct Quota {
    QString tabella;    // "Parametri", "Lavorazioni" ...
    QString colonna;    // "p5", "v1" ...
    double effetto = 0; // the amount's change when only this value changes
};

struct Motivo {
    QString importo; // "Totali.v11"
    double vecchio = 0, nuovo = 0;
    QList<Quota> quote;   // the values that moved it, in the comparison's order
    double congiunto = 0; // nuovo - vecchio minus the shares
};

// The steps that made a revision's amounts, from its frozen copies: the summary's own, and under
// each amount a sheet published the steps of that sheet that computed it (its fields named
// "Lavorazioni.txt35" ...). Fields are named by the comparison's captions. riepilogo, when
// given, receives the summary's texts as recomputed.
Traccia traccia(const CopiaRevisione& copia, const Confronto::Didascalie& didascalie,
                Testi* riepilogo = nullptr);

// The amounts that differ between the two revisions' recomputations, each with its shares.
QList<Motivo> motivi(const CopiaRevisione& vecchia, const CopiaRevisione& nuova);

} // namespace offertix::Spiegazione
