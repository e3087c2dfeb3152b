#pragma once
// Amounts of money as a document shows them: euro, two decimals, the separators of the user's
// regional settings, groups included ("€ 4.493,97" in Italian settings). The windows keep
// showing their amounts through Numeri; this form is for what leaves the program.

#include <QLocale>
#include <QString>
#include <optional>

namespace offertix::Importo {

// The amount in whole cents, rounded half away from zero on the cent as the decimal value
// that the amount was shown with (4493.965 -> 449397, although the double lies just below).
// nullopt for a value that is not finite or too large for exact cents.
std::optional<qint64> centesimi(double valore);

// "€ 4.493,97" in Italian, "€ 4,493.97" in the C locale, "€ -12,50" for a negative amount.
// An amount that has no cents (not finite, out of range) has no text: nullopt.
std::optional<QString> euro(double valore, const QLocale& locale = QLocale());

} // namespace offertix::Importo
