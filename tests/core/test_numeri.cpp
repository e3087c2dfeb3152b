// Numbers as text: what the user types is parsed, and every result is shown, by the regional
// settings, in one general form that reads back as the same number.

#include "core/numeri.h"
#include "tests/support/locali.h"

#include <QLocale>
#include <QTest>
#include <cmath>
#include <limits>

using namespace offertix;

Q_DECLARE_METATYPE(std::optional<double>)

class TestNumeri : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void mostra_data();
    void mostra();
    void leggi_data();
    void leggi();
    void nonFinitoNonHaTesto();
    void andataERitorno();
    void codice_data();
    void codice();
    void codiceIniziale_data();
    void codiceIniziale();
    void predefinitiNelLocale();
};

void TestNumeri::mostra_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("valore");
    QTest::addColumn<QString>("atteso");
    const QLocale c = QLocale::c();
    QTest::newRow("0.1+0.2") << c << 0.1 + 0.2 << "0.3";
    QTest::newRow("1/3") << c << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("1E+15") << c << 1e15 << "1E+15";
    QTest::newRow("15 cifre") << c << 123456789012345.0 << "123456789012345";
    QTest::newRow("meno zero") << c << -0.0 << "0";
    QTest::newRow("intero") << c << 140.0 << "140";
    QTest::newRow("negativo") << c << -2.5 << "-2.5";
    QTest::newRow("piccolo") << c << 1.5e-5 << "1.5E-05";
    QTest::newRow("62.4 it") << italiano() << 62.4 << "62,4";
    QTest::newRow("1/3 it") << italiano() << 1.0 / 3.0 << "0,333333333333333";
    QTest::newRow("piccolo it") << italiano() << 1.5e-5 << "1,5E-05";
    QTest::newRow("migliaia it") << italiano() << 1234567.0 << "1234567";
    QTest::newRow("meno zero it") << italiano() << -0.0 << "0";
}

void TestNumeri::mostra() {
    QFETCH(QLocale, locale);
    QFETCH(double, valore);
    QFETCH(QString, atteso);
    QLocale::setDefault(locale);
    QCOMPARE(Numeri::mostra(valore), std::optional<QString>(atteso));
}

void TestNumeri::leggi_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<std::optional<double>>("atteso");
    const QLocale c = QLocale::c();
    const std::optional<double> no;
    QTest::newRow("7,8 it") << italiano() << "7,8" << std::optional(7.8);
    QTest::newRow("7.8 it") << italiano() << "7.8" << no;
    QTest::newRow("1.000 it") << italiano() << "1.000" << no;
    QTest::newRow("7.8 c") << c << "7.8" << std::optional(7.8);
    QTest::newRow("7,8 c") << c << "7,8" << no;
    QTest::newRow("1,000 c") << c << "1,000" << no;
    QTest::newRow("spazi") << c << " 5 " << std::optional(5.0);
    QTest::newRow("vuoto") << c << "" << no;
    QTest::newRow("blank") << c << " " << no;
    QTest::newRow("lettere") << c << "abc" << no;
    QTest::newRow("12abc") << c << "12abc" << no;
    QTest::newRow("esponente") << c << "1E+15" << std::optional(1e15);
    QTest::newRow("troppo grande") << c << "1e400" << no;
    QTest::newRow("inf") << c << "inf" << no;
    QTest::newRow("nan") << c << "nan" << no;
    QTest::newRow("negativo it") << italiano() << "-2,5" << std::optional(-2.5);
    // The largest double shows rounded past itself; that text, and any up to it, reads back
    // as the largest double. One digit further is past it.
    const double massimo = std::numeric_limits<double>::max();
    QTest::newRow("massimo mostrato it") << italiano() << "1,79769313486232E+308" << std::optional(massimo);
    QTest::newRow("massimo negativo it") << italiano() << "-1,79769313486232E+308" << std::optional(-massimo);
    QTest::newRow("massimo esatto it") << italiano() << "1,7976931348623157E+308" << std::optional(massimo);
    QTest::newRow("massimo mostrato c") << c << "1.79769313486232E+308" << std::optional(massimo);
    QTest::newRow("oltre il mostrato") << c << "1.79769313486233E+308" << no;
    QTest::newRow("massimo con il punto it") << italiano() << "1.79769313486232E+308" << no;
}

void TestNumeri::leggi() {
    QFETCH(QLocale, locale);
    QFETCH(QString, testo);
    QFETCH(std::optional<double>, atteso);
    QLocale::setDefault(locale);
    QCOMPARE(Numeri::leggi(testo), atteso);
}

void TestNumeri::nonFinitoNonHaTesto() {
    const double grande = std::numeric_limits<double>::max();
    QVERIFY(!Numeri::mostra(grande * 10).has_value());
    QVERIFY(!Numeri::mostra(std::nan("")).has_value());
    QVERIFY(Numeri::mostra(grande).has_value());
}

void TestNumeri::andataERitorno() {
    // What is shown parses back to the shown value, in both locales.
    for (const QLocale& locale : {QLocale::c(), italiano()}) {
        QLocale::setDefault(locale);
        for (double v : {0.1 + 0.2, 1.0 / 3.0, 1e15, 123456789012345.0, -62.4, 1.5e-5, 6.02e23,
                         std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::denorm_min()}) {
            const QString testo = *Numeri::mostra(v);
            const auto riletto = Numeri::leggi(testo);
            QVERIFY2(riletto.has_value(), qPrintable(testo));
            QCOMPARE(*Numeri::mostra(*riletto), testo);
        }
    }
}

void TestNumeri::codice_data() {
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("atteso"); // -1: not a code
    QTest::newRow("intero") << "12" << 12;
    QTest::newRow("mezzo pari") << "2.5" << 2;
    QTest::newRow("mezzo dispari") << "3.5" << 4;
    QTest::newRow("massimo") << "2147483647" << 2147483647;
    QTest::newRow("oltre") << "2147483648" << -1;
    QTest::newRow("lettere") << "12abc" << -1;
    QTest::newRow("vuoto") << "" << -1;
}

void TestNumeri::codice() {
    QFETCH(QString, testo);
    QFETCH(int, atteso);
    const auto codice = Numeri::leggiCodice(testo);
    if (atteso < 0)
        QVERIFY(!codice.has_value());
    else
        QCOMPARE(codice, std::optional<qint32>(atteso));
}

// The register's box: the code is what starts the text, whatever follows it, in any locale.
void TestNumeri::codiceIniziale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("atteso"); // -1: no code
    QTest::newRow("intero") << "it_IT"
                            << "12" << 12;
    QTest::newRow("spazi attorno") << "it_IT"
                                   << "  7 " << 7;
    QTest::newRow("seguito da lettere") << "it_IT"
                                        << "12abc" << 12;
    QTest::newRow("seguito dalla descrizione") << "it_IT"
                                               << "3 - Stampo coperchio" << 3;
    QTest::newRow("solo lettere") << "it_IT"
                                  << "abc" << 0;
    QTest::newRow("vuoto") << "it_IT"
                           << "" << 0;
    QTest::newRow("punto decimale, mezzo pari") << "it_IT"
                                                << "2.5" << 2;
    QTest::newRow("punto decimale, mezzo dispari") << "it_IT"
                                                   << "3.5" << 4;
    QTest::newRow("virgola non continua il numero") << "it_IT"
                                                    << "2,9" << 2;
    QTest::newRow("segno meno") << "it_IT"
                                << "-4" << -4;
    QTest::newRow("segno più") << "it_IT"
                               << "+4" << 4;
    QTest::newRow("esponente") << "it_IT"
                               << "1e3" << 1000;
    QTest::newRow("massimo") << "it_IT"
                             << "2147483647" << 2147483647;
    QTest::newRow("oltre il massimo") << "it_IT"
                                      << "2147483648" << -1;
    QTest::newRow("oltre il double") << "it_IT"
                                     << "1e400" << -1;
    QTest::newRow("locale C") << "C"
                              << "12.5x" << 12;
}

void TestNumeri::codiceIniziale() {
    QFETCH(QString, locale);
    QFETCH(QString, testo);
    QFETCH(int, atteso);
    QLocale::setDefault(QLocale(locale));
    const auto codice = Numeri::codiceIniziale(testo);
    if (atteso == -1)
        QVERIFY(!codice.has_value());
    else
        QCOMPARE(codice, std::optional<qint32>(atteso));
}

void TestNumeri::predefinitiNelLocale() {
    QLocale::setDefault(italiano());
    QCOMPARE(Numeri::localizza("7.8"), QStringLiteral("7,8"));
    QCOMPARE(Numeri::localizza("150"), QStringLiteral("150"));
    QLocale::setDefault(QLocale::c());
    QCOMPARE(Numeri::localizza("7.8"), QStringLiteral("7.8"));
}

QTEST_GUILESS_MAIN(TestNumeri)
#include "test_numeri.moc"
