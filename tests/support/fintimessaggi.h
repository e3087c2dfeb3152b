#pragma once
// FintiMessaggi: the message boxes of a test. Records every text; chiedi() answers from a
// queue the test fills beforehand, and records which default button each question asked for.
// A box that the test did not expect (a question with no answer queued, or any box while boxes
// are forbidden) fails the running test.

#include "core/messaggi.h"

#include <QList>
#include <QPair>
#include <QQueue>
#include <QStringList>

namespace offertix {

class FintiMessaggi : public Messaggi {
public:
    void avvisa(const QString& testo) override;
    bool chiedi(const QString& testo) override;
    bool chiediPrimaDiPerdere(const QString& testo) override;

    void rispondi(bool risposta) { m_risposte.enqueue(risposta); }
    // When false, any avvisa() fails the test.
    void permettiAvvisi(bool si) { m_avvisiPermessi = si; }

    const QStringList& testi() const { return m_testi; }
    QStringList prendi(); // the texts so far, clearing them
    int risposteRimaste() const { return int(m_risposte.size()); }
    // Each question so far with the default button it asked for, in order (prendi() clears it).
    const QList<QPair<QString, Predefinito>>& domande() const { return m_domande; }

private:
    bool rispondiA(const QString& testo, Predefinito predefinito);

    QStringList m_testi;
    QList<QPair<QString, Predefinito>> m_domande;
    QQueue<bool> m_risposte;
    bool m_avvisiPermessi = true;
};

} // namespace offertix
