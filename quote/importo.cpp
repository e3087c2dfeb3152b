#include "quote/importo.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace offertix::Importo {

std::optional<qint64> centesimi(double valore) {
    if (!std::isfinite(valore))
        return std::nullopt;
    // An amount is stored as the double nearest to the decimal text it was shown with, at most
    // 15 significant digits; rounding that text, not the binary value, keeps 4493.965 a half.
    const double cent = valore * 100;
    char testo[64];
    const auto scritto = std::to_chars(testo, testo + sizeof testo, cent, std::chars_format::general, 15);
    if (scritto.ec != std::errc())
        return std::nullopt;
    double pulito = 0;
    if (std::from_chars(testo, scritto.ptr, pulito).ec != std::errc())
        return std::nullopt;
    const double arrotondato = std::round(pulito); // halves away from zero
    // Beyond 2^53 cents a double no longer holds every cent.
    if (std::fabs(arrotondato) > 9007199254740992.0)
        return std::nullopt;
    return qint64(arrotondato);
}

std::optional<QString> euro(double valore, const QLocale& locale) {
    const auto cent = centesimi(valore);
    if (!cent)
        return std::nullopt;
    // Documents group the thousands even where the locale leaves them out by default (C).
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    const qint64 assoluto = *cent < 0 ? -*cent : *cent;
    const QString intero = l.toString(assoluto / 100);
    const QString testo =
        QStringLiteral("%1%2%3").arg(intero, l.decimalPoint()).arg(assoluto % 100, 2, 10, QLatin1Char('0'));
    return QStringLiteral("€ %1%2").arg(*cent < 0 ? l.negativeSign() : QString(), testo);
}

} // namespace offertix::Importo
