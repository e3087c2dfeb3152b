#pragma once
// AttesaConversione: the window that shows, at start, that an Access file is being converted,
// with a button to stop it. It owns a busy progress window made the first time it is needed.
//
// Promises: nothing shows for a conversion shorter than the delay; once shown, each call
// handles the window's events, and after "Annulla" every call answers false.

#include <QtGlobal>
#include <memory>

class QProgressDialog;

namespace offertix {

class AttesaConversione {
public:
    explicit AttesaConversione(qint64 ritardoMs = 500);
    ~AttesaConversione();
    AttesaConversione(const AttesaConversione&) = delete;
    AttesaConversione& operator=(const AttesaConversione&) = delete;

    // Called while the conversion runs, trascorsi milliseconds after it began: whether it
    // is to go on. A negative time says it is over: the window goes.
    bool continua(qint64 trascorsi);

private:
    qint64 m_ritardo;
    std::unique_ptr<QProgressDialog> m_finestra;
};

} // namespace offertix
