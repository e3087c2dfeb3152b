#pragma once
// The locales the tests pin with QLocale::setDefault: the C locale for a point, Italian for a
// comma decimal separator with "." grouping.

#include <QLocale>

namespace offertix {

inline QLocale italiano() {
    return QLocale(QLocale::Italian, QLocale::Italy);
}

} // namespace offertix
