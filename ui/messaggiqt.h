#pragma once
// MessaggiQt: the real message boxes, modal, titled "Offertix", with no icon and Italian
// buttons ("OK", "Sì", "No"). A question's default button is "Sì", or "No" for one that would
// overwrite, delete or discard; Escape always answers "No".

#include "core/messaggi.h"

class QWidget;

namespace offertix {

class MessaggiQt : public Messaggi {
public:
    void avvisa(const QString& testo) override;
    bool chiedi(const QString& testo) override;
    bool chiediPrimaDiPerdere(const QString& testo) override;

private:
    static bool domanda(const QString& testo, Predefinito predefinito);
};

} // namespace offertix
