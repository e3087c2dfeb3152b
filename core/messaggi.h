#pragma once
// Messaggi: every message box of the program goes through this interface. The real one
// (MessaggiQt, in ui/) is a modal box titled "Offertix"; tests use a fake that records the
// texts and answers from a queue. It lives here, free of widgets, so that the CAD link
// can report through it too.

#include <QString>

namespace offertix {

class Messaggi {
public:
    virtual ~Messaggi() = default;
    // A box with the text and an "OK" button.
    virtual void avvisa(const QString& testo) = 0;
    // A box with the text and the buttons "Sì" and "No"; true for "Sì".
    virtual bool chiedi(const QString& testo) = 0;
};

} // namespace offertix
