#pragma once
// MessaggiQt: the real message boxes, modal, titled "Offertix", with no icon and Italian
// buttons ("OK", "Sì", "No").

#include "core/messaggi.h"

class QWidget;

namespace offertix {

class MessaggiQt : public Messaggi {
public:
    void avvisa(const QString& testo) override;
    bool chiedi(const QString& testo) override;
};

} // namespace offertix
