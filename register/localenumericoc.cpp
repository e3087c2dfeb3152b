#include "register/localenumericoc.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace offertix {

#ifdef Q_OS_WIN

LocaleNumericoC::LocaleNumericoC() {
    // The thread gets a locale of its own, then its LC_NUMERIC becomes "C".
    m_modoPrima = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (m_modoPrima == -1)
        return;
    const char* prima = std::setlocale(LC_NUMERIC, nullptr);
    m_numericoPrima = prima ? _strdup(prima) : nullptr;
    m_attiva = std::setlocale(LC_NUMERIC, "C") != nullptr;
}

LocaleNumericoC::~LocaleNumericoC() {
    if (m_modoPrima == -1)
        return;
    if (m_numericoPrima) {
        std::setlocale(LC_NUMERIC, m_numericoPrima);
        std::free(m_numericoPrima);
    }
    _configthreadlocale(m_modoPrima);
}

#else

LocaleNumericoC::LocaleNumericoC() {
    // The thread's current locale (the global one unless it has its own) with LC_NUMERIC
    // replaced: every other category stays as the session has it.
    m_prima = uselocale(locale_t(nullptr));
    locale_t copia = duplocale(m_prima);
    if (!copia)
        return;
    m_c = newlocale(LC_NUMERIC_MASK, "C", copia);
    if (!m_c) {
        freelocale(copia);
        return;
    }
    uselocale(m_c);
    m_attiva = true;
}

LocaleNumericoC::~LocaleNumericoC() {
    if (!m_attiva)
        return;
    uselocale(m_prima);
    freelocale(m_c);
}

#endif

} // namespace offertix
