#pragma once
// What the main window does once a quick quote has stored something, handed to the quick
// quote's windows so that they need not know the main window.

#include "core/calcolo.h"

#include <QString>
#include <functional>
#include <optional>

namespace offertix {

struct SeguitoRapido {
    // A model was stored under the code: the register is read again and the model shown.
    std::function<void(qint32 codice)> creato;
    // Why the machining sheet cannot be opened for a new model now (one is open already, with
    // what the estimator typed in it); nullopt when it can.
    std::function<std::optional<QString>()> impedimentoFogli;
    // The model of the code, just stored with no sheet row, becomes the current one and its
    // machining sheet opens with these texts in its fields ("txt1" ...), nothing stored.
    std::function<void(qint32 codice, const Testi& lavorazioni)> apriNeiFogli;
};

} // namespace offertix
