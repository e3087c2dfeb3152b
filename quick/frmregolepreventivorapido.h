#pragma once
// frmRegolePreventivoRapido: the shop's rules for a quick quote from a part file (side wall,
// floor under each cavity, the milled, turned and reworked shares), one row of RegoleRapido.
// Opens on the stored rules, or on the defaults while none are stored. "&Conferma" checks
// every value as the sheets read numbers (the user's regional form) and stores all five in one
// write, or, on a value that is not a number (or a negative wall or floor), names that field,
// focuses it, stores nothing and stays open. "&Annulla", the close box and Escape store nothing.

#include "core/regolerapido.h"

#include <QDialog>
#include <array>

class QLineEdit;

namespace offertix {

class Archivio;
class Messaggi;

class frmRegolePreventivoRapido : public QDialog {
    Q_OBJECT
public:
    frmRegolePreventivoRapido(Archivio& archivio, Messaggi& messaggi, QWidget* genitore = nullptr);

    // The stored rules into the fields; false after a message when they cannot be read.
    bool carica();
    // What the rules are now: the stored ones, or the defaults while none are stored; nullopt
    // after a message when they cannot be read.
    static std::optional<RegoleRapido> attuali(Archivio& archivio, Messaggi& messaggi);

private:
    void conferma();

    Archivio& m_archivio;
    Messaggi& m_messaggi;
    std::array<QLineEdit*, 5> m_campi{};
};

} // namespace offertix
