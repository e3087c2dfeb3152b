#include "core/testicompatti.h"

#include <algorithm>

namespace offertix {

void TestiCompatti::riserva(qsizetype caratteri) {
    m_riserva = caratteri;
    if (m_larghi)
        m_testi.reserve(caratteri);
    else
        m_stretti.reserve(caratteri);
}

void TestiCompatti::svuota() {
    m_stretti.clear();
    m_testi.clear();
    m_larghi = false;
}

void TestiCompatti::allarga(qsizetype almeno) {
    m_testi.reserve(std::max(m_riserva, almeno));
    m_testi.append(QLatin1StringView(m_stretti));
    m_stretti = QByteArray();
    m_larghi = true;
}

qsizetype TestiCompatti::aggiungiLargo(QStringView t) {
    const qsizetype inizio = m_testi.size();
    m_testi.append(t);
    return inizio;
}

bool TestiCompatti::uguale(qsizetype inizio, qsizetype n, QStringView altro) const {
    if (n != altro.size())
        return false;
    if (m_larghi)
        return QStringView(m_testi).mid(inizio, n) == altro;
    return QLatin1StringView(m_stretti.constData() + inizio, n) == altro;
}

int TestiCompatti::confronta(qsizetype a, qsizetype na, qsizetype b, qsizetype nb, Qt::CaseSensitivity cs) const {
    if (m_larghi)
        return QStringView(m_testi).mid(a, na).compare(QStringView(m_testi).mid(b, nb), cs);
    return QLatin1StringView(m_stretti.constData() + a, na)
        .compare(QLatin1StringView(m_stretti.constData() + b, nb), cs);
}

} // namespace offertix
