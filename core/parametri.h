#pragma once
// The 21 shared rates: for each, its caption, tab and default text on the parameter sheet.
// The calculators name a parameter by the same caption when it cannot be used.

#include "core/righe.h"

#include <QString>

namespace offertix::Parametri {

struct Descrizione {
    const char* didascalia;  // the label beside the field
    const char* scheda;      // the tab that holds it
    const char* predefinito; // default text, written with a point
};

// n from 1 to 21.
const Descrizione& descrizione(int n);

// The parameter row that the sheet's defaults stand for (what its first confirm stores).
RigaParametri predefiniti();

// «Costo della fresatura» ("Fresatura"): how a message names parameter n.
QString nomeLeggibile(int n);

} // namespace offertix::Parametri
