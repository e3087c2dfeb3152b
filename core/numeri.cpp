#include "core/numeri.h"

#include <QLocale>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <optional>

namespace offertix::Numeri {

namespace {

// The default locale and what reading and showing need of it, kept per thread: a calculation
// reads and writes every field's text, and setting the options on a fresh QLocale allocates
// each time. Rebuilt whenever the default locale is another (QLocale::setDefault).
struct LocaleInUso {
    QLocale base;
    QLocale senzaGruppi;
    QString decimale;
    QString meno;
};

const LocaleInUso& localeInUso() {
    thread_local std::optional<LocaleInUso> inUso;
    const QLocale attuale;
    if (!inUso || inUso->base != attuale) {
        // The system locale answers every question under a lock of Qt's, which a calculation
        // of many fields meets thousands of times: its named twin reads numbers the same way
        // from Qt's own tables, and is taken whenever its number symbols are the same (the
        // user may have changed them in the system's regional settings).
        const QLocale gemello(attuale.language(), attuale.script(), attuale.territory());
        const bool uguali = gemello.decimalPoint() == attuale.decimalPoint() &&
                            gemello.groupSeparator() == attuale.groupSeparator() &&
                            gemello.negativeSign() == attuale.negativeSign() &&
                            gemello.positiveSign() == attuale.positiveSign() &&
                            gemello.exponential() == attuale.exponential() &&
                            gemello.zeroDigit() == attuale.zeroDigit();
        QLocale senza = uguali ? gemello : attuale;
        senza.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        inUso = LocaleInUso{attuale, senza, attuale.decimalPoint(), attuale.negativeSign()};
    }
    return *inUso;
}

// The largest finite double shows as "1,79769313486232E+308" (15 digits round it up), which is
// past it: such a text, and any other between the largest double and that one, stands for the
// largest double, so that what the program showed always reads back. Read in a wider type, in
// the locale-free form of the same text.
std::optional<double> vicinoAlMassimo(const QString& pulito) {
    const QLocale locale;
    if (pulito.contains(locale.groupSeparator()))
        return std::nullopt;
    QString c = pulito;
    if (locale.negativeSign() != QLatin1String("-") && c.startsWith(locale.negativeSign()))
        c.replace(0, locale.negativeSign().size(), QLatin1String("-"));
    if (locale.decimalPoint() != QLatin1String("."))
        c.replace(locale.decimalPoint(), QLatin1String("."));
    const QByteArray testo = c.toLatin1();
    long double v = 0;
    const char* fine = testo.constData() + testo.size();
#if defined(__MINGW32__)
    // mingw-w64's libstdc++ reads a long double through the double path, where this text is
    // out of range; its own strtold reads the 80-bit type (the C library's locale is "C" there:
    // nothing sets another on Windows).
    char* fermo = nullptr;
    v = std::strtold(testo.constData(), &fermo);
    if (fermo != fine || !std::isfinite(v))
        return std::nullopt;
#else
    const auto letto = std::from_chars(testo.constData(), fine, v);
    if (letto.ec != std::errc() || letto.ptr != fine || !std::isfinite(v))
        return std::nullopt;
#endif
    constexpr double massimo = std::numeric_limits<double>::max();
    if (std::fabs(v) <= (long double)massimo || std::fabs(v) > 1.79769313486232e308L)
        return std::nullopt;
    return v < 0 ? -massimo : massimo;
}

} // namespace

std::optional<double> leggi(const QString& testo) {
    const QString pulito = testo.trimmed();
    if (pulito.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double valore = localeInUso().senzaGruppi.toDouble(pulito, &ok);
    if (!ok || !std::isfinite(valore))
        return vicinoAlMassimo(pulito);
    return valore;
}

std::optional<QString> mostra(double valore) {
    if (!std::isfinite(valore))
        return std::nullopt;
    if (valore == 0.0)
        return QStringLiteral("0");
    // %.15G, written without the C library (its decimal point follows LC_NUMERIC).
    char buffer[64];
    const auto fine = std::to_chars(buffer, buffer + sizeof buffer, valore, std::chars_format::general, 15);
    QString testo = QString::fromLatin1(buffer, int(fine.ptr - buffer));
    // to_chars writes "1e+15" and "1.5e-05"; %G writes the exponent upper case with
    // at least two digits, as to_chars already does.
    testo.replace(QLatin1Char('e'), QLatin1Char('E'));
    const LocaleInUso& locale = localeInUso();
    const QString& decimale = locale.decimale;
    if (decimale != QLatin1String("."))
        testo.replace(QLatin1Char('.'), decimale);
    const QString& meno = locale.meno;
    if (meno != QLatin1String("-")) {
        // Only the leading sign is the locale's; the exponent sign stays as %G writes it.
        if (testo.startsWith(QLatin1Char('-')))
            testo.replace(0, 1, meno);
    }
    return testo;
}

std::optional<qint32> leggiCodice(const QString& testo) {
    const auto valore = leggi(testo);
    if (!valore)
        return std::nullopt;
    // A fraction rounds to the nearest whole code, halves to the even one.
    const double intero = std::nearbyint(*valore);
    if (intero < std::numeric_limits<qint32>::min() || intero > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(intero);
}

QString localizza(const char* testoConPunto) {
    double valore = 0;
    const char* fine = testoConPunto + qstrlen(testoConPunto);
    std::from_chars(testoConPunto, fine, valore);
    return mostra(valore).value_or(QString());
}

std::optional<qint32> codiceIniziale(const QString& testo) {
    const QByteArray byte = testo.trimmed().toLatin1();
    const char* inizio = byte.constData();
    const char* fine = inizio + byte.size();
    bool negativo = false;
    if (inizio != fine && (*inizio == '+' || *inizio == '-')) {
        negativo = *inizio == '-';
        ++inizio;
    }
    double valore = 0;
    const auto letto = std::from_chars(inizio, fine, valore, std::chars_format::general);
    if (letto.ec == std::errc::result_out_of_range)
        return std::nullopt;
    if (letto.ec != std::errc())
        valore = 0;
    const double intero = std::nearbyint(negativo ? -valore : valore);
    if (!std::isfinite(intero) || intero < std::numeric_limits<qint32>::min() ||
        intero > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(intero);
}

} // namespace offertix::Numeri
