// The additional-costs calculation over texts: the design cost at the design rate, the two
// surcharges on the mould's total, what it publishes, and where it stops.

#include "sheets/calcolocosti.h"
#include "tests/support/locali.h"

#include <QLocale>
#include <QTest>
#include <limits>

using namespace offertix;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// What the quote held before the calculation, so that an untouched member shows.
constexpr double CarrelliPrima = -7;
constexpr double AggiuntiviPrima = -8;
// Result fields before the calculation, so that an unwritten result shows.
const QString Txt2Prima = QStringLiteral("11");
const QString Txt5Prima = QStringLiteral("22");

std::optional<RigaParametri> riga(std::optional<double> p21) {
    RigaParametri r;
    r.p[20] = p21;
    return r;
}

} // namespace

class TestCalcoloCosti : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void calcola_data();
    void calcola();
    void guasto_data();
    void guasto();
    void totaleDalTestoMostrato();
    void soloP21TraIParametri();
};

void TestCalcoloCosti::calcola_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("p21");
    QTest::addColumn<double>("materiali");
    QTest::addColumn<double>("lavorazione");
    QTest::addColumn<QString>("txt1");
    QTest::addColumn<QString>("txt3");
    QTest::addColumn<QString>("txt4");
    QTest::addColumn<QString>("txt2");
    QTest::addColumn<QString>("txt5");
    QTest::addColumn<double>("carrelli");
    QTest::addColumn<double>("aggiuntivi");
    const QLocale c = QLocale::c();
    QTest::newRow("esempio") << c << 35.0 << 1000.0 << 650.0 << "10"
                             << "5"
                             << "10"
                             << "350"
                             << "300" << 100.0 << 200.0;
    QTest::newRow("virgola 2,5") << italiano() << 35.0 << 1000.0 << 650.0 << "10"
                                 << "2,5"
                                 << "10"
                                 << "350"
                                 << "250" << 50.0 << 200.0;
    QTest::newRow("esempio it") << italiano() << 35.0 << 1000.0 << 650.0 << "10"
                                << "5"
                                << "10"
                                << "350"
                                << "300" << 100.0 << 200.0;
    // Surcharges are published to the last digit, never rounded to cents.
    QTest::newRow("non arrotondato") << c << 35.0 << 1000.0 << 650.0 << "0.001"
                                     << "1"
                                     << "0"
                                     << "0.035"
                                     << "16.50035" << 16.50035 << 0.0;
    QTest::newRow("non arrotondato it") << italiano() << 35.0 << 1000.0 << 650.0 << "0,001"
                                        << "1"
                                        << "3"
                                        << "0,035"
                                        << "66,0014" << 16.50035 << (3 * 1650.035) / 100;
    QTest::newRow("tutto zero") << c << 35.0 << 0.0 << 0.0 << "0"
                                << "0"
                                << "0"
                                << "0"
                                << "0" << 0.0 << 0.0;
    QTest::newRow("spazi attorno") << c << 35.0 << 1000.0 << 650.0 << " 10 "
                                   << " 5"
                                   << "10 "
                                   << "350"
                                   << "300" << 100.0 << 200.0;
    QTest::newRow("senza progettazione") << c << 35.0 << 1500.0 << 500.0 << "0"
                                         << "10"
                                         << "20"
                                         << "0"
                                         << "600" << 200.0 << 400.0;
}

void TestCalcoloCosti::calcola() {
    QFETCH(QLocale, locale);
    QFETCH(double, p21);
    QFETCH(double, materiali);
    QFETCH(double, lavorazione);
    QFETCH(QString, txt1);
    QFETCH(QString, txt3);
    QFETCH(QString, txt4);
    QFETCH(QString, txt2);
    QFETCH(QString, txt5);
    QFETCH(double, carrelli);
    QFETCH(double, aggiuntivi);
    QLocale::setDefault(locale);

    StatoPreventivo stato;
    stato.CostoTotMateriali = materiali;
    stato.CostoLavorazione = lavorazione;
    stato.CostoCarrelli = CarrelliPrima;
    stato.CostoAggiuntivi = AggiuntiviPrima;
    stato.CostoProgettazione = 123;
    Testi testi{{"txt1", txt1}, {"txt2", Txt2Prima}, {"txt3", txt3}, {"txt4", txt4}, {"txt5", Txt5Prima}};

    const auto guasto = Costi::calcola(testi, riga(p21), stato);
    QVERIFY(!guasto.has_value());
    QCOMPARE(testi.value("txt2"), txt2);
    QCOMPARE(testi.value("txt5"), txt5);
    // Inputs are left as typed.
    QCOMPARE(testi.value("txt1"), txt1);
    QCOMPARE(testi.value("txt3"), txt3);
    QCOMPARE(testi.value("txt4"), txt4);
    QCOMPARE(testi.size(), 5);
    QVERIFY2(stato.CostoCarrelli == carrelli, qPrintable(QString::number(stato.CostoCarrelli, 'g', 17)));
    QVERIFY2(stato.CostoAggiuntivi == aggiuntivi,
             qPrintable(QString::number(stato.CostoAggiuntivi, 'g', 17)));
    // The design cost is the confirm's to publish, never the calculation's.
    QCOMPARE(stato.CostoProgettazione, 123.0);
    QCOMPARE(stato.CostoTotMateriali, materiali);
    QCOMPARE(stato.CostoLavorazione, lavorazione);
}

void TestCalcoloCosti::guasto_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("conRiga");
    QTest::addColumn<std::optional<double>>("p21");
    QTest::addColumn<double>("materiali");
    QTest::addColumn<QString>("txt1");
    QTest::addColumn<QString>("txt3");
    QTest::addColumn<QString>("txt4");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("parametro");
    QTest::addColumn<QString>("txt2"); // after the failure
    QTest::addColumn<QString>("txt5");
    const QLocale c = QLocale::c();
    const std::optional<double> r35 = 35.0;
    const int nonNumero = int(Guasto::Tipo::CampoNonNumero);
    const int fuoriScala = int(Guasto::Tipo::FuoriScala);
    const double enorme = std::numeric_limits<double>::max();

    QTest::newRow("senza riga parametri")
        << c << false << r35 << 1000.0 << "10"
        << "5"
        << "10" << int(Guasto::Tipo::ParametriAssenti) << "" << 0 << Txt2Prima << Txt5Prima;
    QTest::newRow("p21 vuoto") << c << true << std::optional<double>() << 1000.0 << "10"
                               << "5"
                               << "10" << int(Guasto::Tipo::ParametroNonNumero) << "" << 21 << Txt2Prima
                               << Txt5Prima;
    QTest::newRow("txt1 lettere") << c << true << r35 << 1000.0 << "abc"
                                  << "5"
                                  << "10" << nonNumero << "txt1" << 0 << Txt2Prima << Txt5Prima;
    QTest::newRow("txt1 vuoto") << c << true << r35 << 1000.0 << ""
                                << "5"
                                << "10" << nonNumero << "txt1" << 0 << Txt2Prima << Txt5Prima;
    QTest::newRow("txt1 blank") << c << true << r35 << 1000.0 << " "
                                << "5"
                                << "10" << nonNumero << "txt1" << 0 << Txt2Prima << Txt5Prima;
    // Steps before the failure keep their results.
    QTest::newRow("txt3 vuoto") << c << true << r35 << 1000.0 << "10"
                                << ""
                                << "10" << nonNumero << "txt3" << 0 << "350" << Txt5Prima;
    QTest::newRow("txt3 virgola in c") << c << true << r35 << 1000.0 << "10"
                                       << "2,5"
                                       << "10" << nonNumero << "txt3" << 0 << "350" << Txt5Prima;
    QTest::newRow("txt4 punto in it") << italiano() << true << r35 << 1000.0 << "10"
                                      << "5"
                                      << "7.8" << nonNumero << "txt4" << 0 << "350" << Txt5Prima;
    QTest::newRow("txt4 migliaia in it") << italiano() << true << r35 << 1000.0 << "10"
                                         << "5"
                                         << "1.000" << nonNumero << "txt4" << 0 << "350" << Txt5Prima;
    QTest::newRow("txt2 fuori scala") << c << true << r35 << 1000.0 << "1E+308"
                                      << "5"
                                      << "10" << fuoriScala << "txt2" << 0 << Txt2Prima << Txt5Prima;
    QTest::newRow("totale fuori scala") << c << true << r35 << enorme << "10"
                                        << "5"
                                        << "10" << fuoriScala << "txt5" << 0 << "350" << Txt5Prima;
    QTest::newRow("zero per totale infinito") << c << true << r35 << enorme << "10"
                                              << "0"
                                              << "0" << fuoriScala << "txt5" << 0 << "350" << Txt5Prima;
    QTest::newRow("somma fuori scala") << c << true << r35 << enorme / 2 << "0"
                                       << "100"
                                       << "100" << fuoriScala << "txt5" << 0 << "0" << Txt5Prima;
}

void TestCalcoloCosti::guasto() {
    QFETCH(QLocale, locale);
    QFETCH(bool, conRiga);
    QFETCH(std::optional<double>, p21);
    QFETCH(double, materiali);
    QFETCH(QString, txt1);
    QFETCH(QString, txt3);
    QFETCH(QString, txt4);
    QFETCH(int, tipo);
    QFETCH(QString, campo);
    QFETCH(int, parametro);
    QFETCH(QString, txt2);
    QFETCH(QString, txt5);
    QLocale::setDefault(locale);

    StatoPreventivo stato;
    stato.CostoTotMateriali = materiali;
    stato.CostoLavorazione = materiali; // doubles a huge total past the largest double
    stato.CostoCarrelli = CarrelliPrima;
    stato.CostoAggiuntivi = AggiuntiviPrima;
    Testi testi{{"txt1", txt1}, {"txt2", Txt2Prima}, {"txt3", txt3}, {"txt4", txt4}, {"txt5", Txt5Prima}};

    const auto guasto = Costi::calcola(testi, conRiga ? riga(p21) : std::nullopt, stato);
    QVERIFY(guasto.has_value());
    QCOMPARE(int(guasto->tipo), tipo);
    QCOMPARE(guasto->campo, campo);
    QCOMPARE(guasto->parametro, parametro);
    QCOMPARE(testi.value("txt2"), txt2);
    QCOMPARE(testi.value("txt5"), txt5);
    // Nothing is published by a calculation that stopped.
    QCOMPARE(stato.CostoCarrelli, CarrelliPrima);
    QCOMPARE(stato.CostoAggiuntivi, AggiuntiviPrima);
}

void TestCalcoloCosti::totaleDalTestoMostrato() {
    // 0.1 * 3 is 0.30000000000000004 but shows as "0.3": the total is built from the 0.3 shown.
    QVERIFY((100 * (0.1 * 3)) / 100 != 0.3);
    StatoPreventivo stato;
    Testi testi{{"txt1", "3"}, {"txt2", ""}, {"txt3", "100"}, {"txt4", "0"}, {"txt5", ""}};
    QVERIFY(!Costi::calcola(testi, riga(0.1), stato));
    QCOMPARE(testi.value("txt2"), QStringLiteral("0.3"));
    QVERIFY(stato.CostoCarrelli == 0.3);
    QCOMPARE(testi.value("txt5"), QStringLiteral("0.3"));
}

void TestCalcoloCosti::soloP21TraIParametri() {
    // Any other parameter may be empty: the sheet reads p21 alone.
    RigaParametri r;
    for (int i = 0; i < NumeroParametri; ++i)
        r.p[size_t(i)] = i == 20 ? std::optional<double>() : std::optional<double>(1);
    StatoPreventivo stato;
    Testi testi{{"txt1", "10"}, {"txt2", ""}, {"txt3", "5"}, {"txt4", "10"}, {"txt5", ""}};
    const auto guasto = Costi::calcola(testi, r, stato);
    QVERIFY(guasto.has_value());
    QCOMPARE(guasto->parametro, 21);

    RigaParametri solo;
    solo.p[20] = 35;
    QVERIFY(!Costi::calcola(testi, solo, stato));
    QCOMPARE(testi.value("txt2"), QStringLiteral("350"));
}

QTEST_GUILESS_MAIN(TestCalcoloCosti)
#include "test_calcolocosti.moc"
