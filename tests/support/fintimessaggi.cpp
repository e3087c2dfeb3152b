#include "tests/support/fintimessaggi.h"

#include <QTest>

namespace offertix {

void FintiMessaggi::avvisa(const QString& testo) {
    m_testi << testo;
    if (!m_avvisiPermessi)
        QTest::qFail(qPrintable(QStringLiteral("avviso inatteso: %1").arg(testo)), __FILE__, __LINE__);
}

bool FintiMessaggi::chiedi(const QString& testo) {
    return rispondiA(testo, Predefinito::Si);
}

bool FintiMessaggi::chiediPrimaDiPerdere(const QString& testo) {
    return rispondiA(testo, Predefinito::No);
}

bool FintiMessaggi::rispondiA(const QString& testo, Predefinito predefinito) {
    m_testi << testo;
    m_domande.append({testo, predefinito});
    if (m_risposte.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("domanda inattesa: %1").arg(testo)), __FILE__, __LINE__);
        return false;
    }
    return m_risposte.dequeue();
}

QStringList FintiMessaggi::prendi() {
    QStringList t = m_testi;
    m_testi.clear();
    m_domande.clear();
    return t;
}

} // namespace offertix
