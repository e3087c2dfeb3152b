#include "tests/support/fintimessaggi.h"

#include <QTest>

namespace offertix {

void FintiMessaggi::avvisa(const QString& testo) {
    m_testi << testo;
    if (!m_avvisiPermessi)
        QTest::qFail(qPrintable(QStringLiteral("avviso inatteso: %1").arg(testo)), __FILE__, __LINE__);
}

bool FintiMessaggi::chiedi(const QString& testo) {
    m_testi << testo;
    if (m_risposte.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("domanda inattesa: %1").arg(testo)), __FILE__, __LINE__);
        return false;
    }
    return m_risposte.dequeue();
}

QStringList FintiMessaggi::prendi() {
    QStringList t = m_testi;
    m_testi.clear();
    return t;
}

} // namespace offertix
