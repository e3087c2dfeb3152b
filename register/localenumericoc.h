#pragma once
// LocaleNumericoC: the C library's numeric conventions of the "C" locale for the calling
// thread, from construction to destruction, whatever the session's locale (Qt sets the
// process's LC_NUMERIC from the environment, so printf writes "12,5" in an Italian session).
// For a library that writes numbers into files with printf, as libxlsxwriter does.
//
// Promises: only the calling thread is affected, never the process's locale nor another
// thread's; the thread's previous locale comes back on every way out of the scope. When the
// C library cannot make the locale (no memory), nothing changes and attiva() says so.

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <locale.h>
#endif

namespace offertix {

class LocaleNumericoC {
public:
    LocaleNumericoC();
    ~LocaleNumericoC();
    LocaleNumericoC(const LocaleNumericoC&) = delete;
    LocaleNumericoC& operator=(const LocaleNumericoC&) = delete;

    bool attiva() const { return m_attiva; }

private:
    bool m_attiva = false;
#ifdef Q_OS_WIN
    int m_modoPrima = 0;
    char* m_numericoPrima = nullptr; // a copy of the thread's LC_NUMERIC name
#else
    locale_t m_c = nullptr;
    locale_t m_prima = nullptr;
#endif
};

} // namespace offertix
