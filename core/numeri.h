#pragma once
// Numbers as the user sees them: every value on a window is a text, parsed and shown
// by the default QLocale (the user's regional settings). One parser and one formatter
// for the whole program, so a number always reads back as the number that was shown.

#include <QString>
#include <optional>

namespace offertix::Numeri {

// The number a text stands for. Blanks around it are allowed; an empty text, blanks only,
// a group separator ("1.000" in Italian), anything else or a value that is not finite
// is not a number.
std::optional<double> leggi(const QString& testo);

// The general form of a double: at most 15 significant digits, no trailing zeros, the
// locale's decimal separator, no grouping, exponent form as %.15G gives it ("1E+15"),
// "0" for minus zero. A value that is not finite has no text: nullopt.
std::optional<QString> mostra(double valore);

// A 32-bit code typed by the user: a number in the user's format, a fraction rounded to the
// nearest whole number (halves to the even one), within the 32-bit range.
std::optional<qint32> leggiCodice(const QString& testo);

// The number at the start of a code as the register's box shows it, read with "." as the
// decimal point and ending at the first character that cannot continue it ("12abc" is 12,
// "abc" is 0), rounded half to even. nullopt when it lies outside the 32-bit range.
std::optional<qint32> codiceIniziale(const QString& testo);

// A default written with a point ("7.8") in the user's form ("7,8" in a comma locale).
QString localizza(const char* testoConPunto);

} // namespace offertix::Numeri
