#pragma once
// Messaggi: every message box of the program goes through this interface. The real one
// (MessaggiQt, in ui/) is a modal box titled "Offertix"; tests use a fake that records the
// texts and answers from a queue. It lives here, free of widgets, so that the CAD link
// can report through it too.

#include <QString>

namespace offertix {

class Messaggi {
public:
    // The button of a question that Return (or Enter) presses.
    enum class Predefinito { Si, No };

    virtual ~Messaggi() = default;
    // A box with the text and an "OK" button.
    virtual void avvisa(const QString& testo) = 0;
    // A box with the text and the buttons "Sì" and "No", "Sì" the default; true for "Sì".
    virtual bool chiedi(const QString& testo) = 0;
    // The same box for a question whose "Sì" overwrites, deletes or discards something: "No"
    // is its default, so a Return typed ahead keeps what is there. A Messaggi with no box of
    // its own (one that answers by itself) answers it as chiedi().
    virtual bool chiediPrimaDiPerdere(const QString& testo) { return chiedi(testo); }
};

} // namespace offertix
