// The number parser and formatter on any text, in a point and in a comma locale: nothing
// crashes, a text read as a number is finite, and what the formatter shows for it reads back.

#include "core/numeri.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace offertix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    const QString testo = QString::fromUtf8(reinterpret_cast<const char*>(dati), qsizetype(n));
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Italian, QLocale::Italy)}) {
        QLocale::setDefault(locale);
        const auto v = Numeri::leggi(testo);
        if (!v)
            continue;
        if (!std::isfinite(*v))
            std::abort();
        const auto mostrato = Numeri::mostra(*v);
        if (!mostrato || !Numeri::leggi(*mostrato))
            std::abort(); // shown by the program, and then refused
        (void)Numeri::leggiCodice(testo);
    }
    return 0;
}
