#pragma once
// FintiMessaggi: the message boxes of a test. Records every text; chiedi() answers from a
// queue the test fills beforehand. A box that the test did not expect (a question with no
// answer queued, or any box while boxes are forbidden) fails the running test.

#include "core/messaggi.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace offertix {

class FintiMessaggi : public Messaggi {
public:
    void avvisa(const QString& testo) override;
    bool chiedi(const QString& testo) override;

    void rispondi(bool risposta) { m_risposte.enqueue(risposta); }
    // When false, any avvisa() fails the test.
    void permettiAvvisi(bool si) { m_avvisiPermessi = si; }

    const QStringList& testi() const { return m_testi; }
    QStringList prendi(); // the texts so far, clearing them
    int risposteRimaste() const { return int(m_risposte.size()); }

private:
    QStringList m_testi;
    QQueue<bool> m_risposte;
    bool m_avvisiPermessi = true;
};

} // namespace offertix
