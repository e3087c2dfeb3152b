// Amounts as a document shows them: euro, two decimals, the regional separators, halves away
// from zero on the cent as the amount was shown.

#include "quote/importo.h"

#include <QTest>
#include <limits>

using namespace offertix;

class TestImporto : public QObject {
    Q_OBJECT

private slots:
    void euro_data();
    void euro();
};

void TestImporto::euro_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("valore");
    QTest::addColumn<QString>("atteso"); // empty: no text
    const QLocale it(QLocale::Italian, QLocale::Italy);
    const QLocale c = QLocale::c();
    QTest::newRow("it migliaia") << it << 4493.97 << "€ 4.493,97";
    QTest::newRow("it mezzo centesimo in su") << it << 4493.965 << "€ 4.493,97";
    QTest::newRow("it 2,675 sotto il mezzo in binario") << it << 2.675 << "€ 2,68";
    QTest::newRow("it 1,005") << it << 1.005 << "€ 1,01";
    QTest::newRow("it tre decimali giù") << it << 165.114 << "€ 165,11";
    QTest::newRow("it intero") << it << 350.0 << "€ 350,00";
    QTest::newRow("it zero") << it << 0.0 << "€ 0,00";
    QTest::newRow("it meno zero") << it << -0.0 << "€ 0,00";
    QTest::newRow("it negativo mezzo via da zero") << it << -12.345 << "€ -12,35";
    QTest::newRow("it meno mezzo centesimo") << it << -0.005 << "€ -0,01";
    QTest::newRow("it milioni") << it << 1234567.891 << "€ 1.234.567,89";
    QTest::newRow("c migliaia") << c << 3797.691 << "€ 3,797.69";
    QTest::newRow("c piccolo") << c << 0.5 << "€ 0.50";
    QTest::newRow("de") << QLocale(QLocale::German, QLocale::Germany) << 1269.6 << "€ 1.269,60";
    QTest::newRow("ch") << QLocale(QLocale::German, QLocale::Switzerland) << 1269.6 << "€ 1’269.60";
    QTest::newRow("infinito") << it << std::numeric_limits<double>::infinity() << QString();
    QTest::newRow("nan") << it << std::numeric_limits<double>::quiet_NaN() << QString();
    QTest::newRow("troppo grande") << it << 1e17 << QString();
}

void TestImporto::euro() {
    QFETCH(QLocale, locale);
    QFETCH(double, valore);
    QFETCH(QString, atteso);
    const auto testo = Importo::euro(valore, locale);
    if (atteso.isEmpty()) {
        QVERIFY2(!testo, qPrintable(testo.value_or(QString())));
        return;
    }
    QVERIFY(testo);
    QCOMPARE(*testo, atteso);
}

QTEST_GUILESS_MAIN(TestImporto)
#include "test_importo.moc"
