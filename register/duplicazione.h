#pragma once
// Duplicazione: "Duplica modello" as both the register and the main window offer it. The copy
// itself is one transaction of the store; this adds what the user is told.

#include <QString>
#include <optional>

namespace offertix {

class Archivio;
class Messaggi;

class Duplicazione {
public:
    // Copies the model at the next free code. The new code, or nullopt after a message: no
    // free code (the same message as "&Nuovo"), or the reason the store gave.
    static std::optional<qint32> duplica(Archivio& archivio, Messaggi& messaggi, qint32 codice);
    // What "&Nuovo" says when the largest code is already the 32-bit maximum.
    static QString nessunCodiceLibero();
};

} // namespace offertix
