// The summary's refresh: the eight published cost items, their total, the additional costs and
// the grand total, each total added from the amounts as they are shown.

#include "summary/riepilogo.h"
#include "tests/support/locali.h"

#include <QLocale>
#include <QTest>

using namespace offertix;

class TestRiepilogo : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void aggiorna_data();
    void aggiorna();
};

static StatoPreventivo pubblicato(const QList<double>& voci) {
    // The eight cost items of rows 1 to 8, then CostoAggiuntivi.
    StatoPreventivo s;
    s.CostoLavorazione = voci[0];
    s.CostoProgettazione = voci[1];
    s.CostoMateriali = voci[2];
    s.CostoPortastampo = voci[3];
    s.CostoNormalizzati = voci[4];
    s.CostoIniezione = voci[5];
    s.CostoCarrelli = voci[6];
    s.CostoTrattamenti = voci[7];
    s.CostoAggiuntivi = voci[8];
    return s;
}

void TestRiepilogo::aggiorna_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QList<double>>("voci");
    QTest::addColumn<QStringList>("attesi"); // txt1 .. txt11 afterwards
    QTest::addColumn<QString>("guasto");     // the field that failed, empty for none
    const QLocale c = QLocale::c();
    const QString v = QStringLiteral("vecchio");
    const double terzo = 1.0 / 3.0;
    const double enorme = 1e308;

    QTest::newRow("esempio") << c << QList<double>{1000, 200, 300, 400, 50, 60, 70, 80, 100}
                             << QStringList{"1000", "200", "300",  "400", "50",  "60",
                                            "70",   "80",  "2160", "100", "2260"}
                             << QString();
    QTest::newRow("tutto zero") << c << QList<double>(9, 0.0) << QStringList(11, QStringLiteral("0"))
                                << QString();
    QTest::newRow("decimali it") << italiano() << QList<double>{1234.5, 0.1 + 0.2, 0, 0, 0, 0, 0, 0.25, 10.5}
                                 << QStringList{"1234,5", "0,3",  "0",       "0",    "0",      "0",
                                                "0",      "0,25", "1235,05", "10,5", "1245,55"}
                                 << QString();
    // Eight thirds add to 2.66666666666667, but what is shown adds to 2.66666666666666.
    QTest::newRow("somma del mostrato")
        << c << QList<double>{terzo, terzo, terzo, terzo, terzo, terzo, terzo, terzo, terzo}
        << (QStringList(8, QStringLiteral("0.333333333333333")) << "2.66666666666666"
                                                                << "0.333333333333333"
                                                                << "2.99999999999999")
        << QString();
    QTest::newRow("negativo") << c << QList<double>{100, -30, 0, 0, 0, 0, 0, 0, -70}
                              << QStringList{"100", "-30", "0", "0", "0", "0", "0", "0", "70", "-70", "0"}
                              << QString();
    // A total beyond the largest double has no text: it stops there, earlier amounts stay.
    QTest::newRow("totale troppo grande")
        << c << QList<double>{enorme, enorme, 0, 0, 0, 0, 0, 0, 5}
        << QStringList{"1E+308", "1E+308", "0", "0", "0", "0", "0", "0", v, v, v} << QStringLiteral("txt9");
    QTest::newRow("generale troppo grande")
        << c << QList<double>{enorme, 0, 0, 0, 0, 0, 0, 0, enorme}
        << QStringList{"1E+308", "0", "0", "0", "0", "0", "0", "0", "1E+308", "1E+308", v}
        << QStringLiteral("txt11");
}

void TestRiepilogo::aggiorna() {
    QFETCH(QLocale, locale);
    QFETCH(QList<double>, voci);
    QFETCH(QStringList, attesi);
    QFETCH(QString, guasto);
    QLocale::setDefault(locale);

    Testi testi;
    for (int n = 1; n <= 11; ++n)
        testi.insert(QStringLiteral("txt%1").arg(n), QStringLiteral("vecchio"));
    const StatoPreventivo stato = pubblicato(voci);

    const auto esito = Riepilogo::aggiorna(stato, testi);

    for (int n = 1; n <= 11; ++n)
        QCOMPARE(testi.value(QStringLiteral("txt%1").arg(n)), attesi[n - 1]);
    QCOMPARE(testi.size(), 11);
    if (guasto.isEmpty()) {
        QVERIFY(!esito.has_value());
    } else {
        QVERIFY(esito.has_value());
        QCOMPARE(int(esito->tipo), int(Guasto::Tipo::FuoriScala));
        QCOMPARE(esito->campo, guasto);
    }
}

QTEST_GUILESS_MAIN(TestRiepilogo)
#include "test_riepilogo.moc"
