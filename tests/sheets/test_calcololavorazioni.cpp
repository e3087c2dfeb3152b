// The machining calculation over texts: the worked example in both number formats, the milling
// bands, the removed roughing volumes taken as they stand, and where a failure stops it.

#include "core/numeri.h"
#include "sheets/calcololavorazioni.h"
#include "tests/sheets/parametripredefiniti.h"
#include "tests/support/locali.h"

#include <QLocale>
#include <QTest>

using namespace offertix;

Q_DECLARE_METATYPE(std::optional<RigaParametri>)

class TestCalcoloLavorazioni : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void esempio_data();
    void esempio();
    void bande_data();
    void bande();
    void tariffaNonUsataNonServe();
    void guasti_data();
    void guasti();
};

// The results in the order the calculation writes them.
static const QStringList Risultati = {"txt7",  "txt10", "txt13", "txt14", "txt16", "txt23", "txt27",
                                      "txt30", "txt31", "txt33", "txt17", "txt34", "txt35"};

static Testi con(Testi t, const Testi& modifiche) {
    for (auto it = modifiche.cbegin(); it != modifiche.cend(); ++it)
        t[it.key()] = it.value();
    return t;
}

void TestCalcoloLavorazioni::esempio_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Testi>("campi");
    QTest::addColumn<Testi>("attesi"); // every field after the calculation
    const Testi risultati{{"txt7", "140"}, {"txt10", "34"},  {"txt13", "0.5"}, {"txt14", "13"},
                          {"txt16", "60"}, {"txt17", "247"}, {"txt23", "28"},  {"txt27", "0"},
                          {"txt30", "0"},  {"txt31", "0"},   {"txt33", "0"},   {"txt34", "28"},
                          {"txt35", "275"}};
    QTest::newRow("punto") << QLocale::c() << testiEsempio() << con(testiEsempio(), risultati);
    Testi virgola = risultati;
    virgola["txt13"] = "0,5";
    QTest::newRow("virgola") << italiano() << testiEsempio(true) << con(testiEsempio(true), virgola);
    // Raw and machined volumes typed by hand do not change the removed volume it works with.
    const Testi digitati{{"txt4", "30"}, {"txt5", "1"}, {"txt20", "9"}, {"txt21", "8.5"}};
    QTest::newRow("volumi digitati") << QLocale::c() << con(testiEsempio(), digitati)
                                     << con(con(testiEsempio(), digitati), risultati);
    // Nothing is clamped: a drilling volume after larger than before gives a negative cost.
    const Testi negativo{{"txt11", "5"}, {"txt12", "8"}};
    QTest::newRow("foratura negativa")
        << QLocale::c() << con(testiEsempio(), negativo)
        << con(con(testiEsempio(), negativo),
               con(risultati, {{"txt13", "-3"}, {"txt14", "-78"}, {"txt17", "156"}, {"txt35", "184"}}));
    const Testi oltre{{"txt1", "150"}, {"txt2", "-20"}};
    QTest::newRow("percentuali oltre 100")
        << QLocale::c() << con(testiEsempio(), oltre)
        << con(con(testiEsempio(), oltre),
               con(risultati, {{"txt7", "200"}, {"txt17", "307"}, {"txt35", "335"}}));
}

void TestCalcoloLavorazioni::esempio() {
    QFETCH(QLocale, locale);
    QFETCH(Testi, campi);
    QFETCH(Testi, attesi);
    QLocale::setDefault(locale);
    const auto guasto = Lavorazioni::calcola(campi, parametriPredefiniti());
    QVERIFY(!guasto);
    for (auto it = attesi.cbegin(); it != attesi.cend(); ++it)
        QVERIFY2(
            campi.value(it.key()) == it.value(),
            qPrintable(QStringLiteral("%1: %2, atteso %3").arg(it.key(), campi.value(it.key()), it.value())));
    QCOMPARE(campi.size(), attesi.size());
}

void TestCalcoloLavorazioni::bande_data() {
    QTest::addColumn<QString>("profondita");
    QTest::addColumn<QList<double>>("limiti"); // p1, p2, p3
    QTest::addColumn<QString>("tariffa");
    const QList<double> predefiniti{50, 150, 300};
    QTest::newRow("50") << "50" << predefiniti << "14";
    QTest::newRow("50.5") << "50.5" << predefiniti << "30";
    QTest::newRow("150") << "150" << predefiniti << "30";
    QTest::newRow("151") << "151" << predefiniti << "55";
    QTest::newRow("300") << "300" << predefiniti << "55";
    QTest::newRow("400") << "400" << predefiniti << "55";
    QTest::newRow("0") << "0" << predefiniti << "14";
    QTest::newRow("-10") << "-10" << predefiniti << "14";
    // The third limit never changes the rate, whatever the order of the limits.
    QTest::newRow("terzo limite basso") << "151" << QList<double>{50, 150, 10} << "55";
    QTest::newRow("limiti invertiti sotto") << "120" << QList<double>{150, 50, 300} << "14";
    QTest::newRow("limiti invertiti sopra") << "151" << QList<double>{150, 50, 300} << "55";
}

void TestCalcoloLavorazioni::bande() {
    QFETCH(QString, profondita);
    QFETCH(QList<double>, limiti);
    QFETCH(QString, tariffa);
    RigaParametri parametri = parametriPredefiniti();
    for (int i = 0; i < 3; ++i)
        parametri.p[size_t(i)] = limiti[i];
    // 100 % milled of 1 dm3 on both halves: the roughing cost is the rate itself.
    Testi t = con(testiAZero(), {{"txt1", "100"},
                                 {"txt6", "1"},
                                 {"txt3", profondita},
                                 {"txt18", "100"},
                                 {"txt22", "1"},
                                 {"txt24", profondita}});
    QVERIFY(!Lavorazioni::calcola(t, parametri));
    QCOMPARE(t["txt7"], tariffa);
    QCOMPARE(t["txt23"], tariffa);
}

void TestCalcoloLavorazioni::tariffaNonUsataNonServe() {
    // Only the rate of the band that the depth selects has to be set.
    RigaParametri parametri = parametriPredefiniti();
    parametri.p[5] = std::nullopt; // p6
    Testi t = testiEsempio();
    QVERIFY(!Lavorazioni::calcola(t, parametri));
    QCOMPARE(t["txt35"], QStringLiteral("275"));
    t["txt24"] = "200";
    const auto guasto = Lavorazioni::calcola(t, parametri);
    QVERIFY(guasto);
    QCOMPARE(guasto->tipo, Guasto::Tipo::ParametroNonNumero);
    QCOMPARE(guasto->parametro, 6);
}

void TestCalcoloLavorazioni::guasti_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Testi>("modifiche");
    QTest::addColumn<std::optional<RigaParametri>>("parametri");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("parametro");
    QTest::addColumn<int>("scritti"); // how many results, in the order of the steps, were written
    const std::optional<RigaParametri> predefiniti = parametriPredefiniti();
    const int nonNumero = int(Guasto::Tipo::CampoNonNumero);
    const int fuoriScala = int(Guasto::Tipo::FuoriScala);
    QTest::newRow("lettere sul punzone")
        << QLocale::c() << Testi{{"txt18", "abc"}} << predefiniti << nonNumero << "txt18" << 0 << 5;
    QTest::newRow("uno spazio") << QLocale::c() << Testi{{"txt3", " "}} << predefiniti << nonNumero << "txt3"
                                << 0 << 0;
    QTest::newRow("vuoto") << QLocale::c() << Testi{{"txt32", ""}} << predefiniti << nonNumero << "txt32" << 0
                           << 9;
    QTest::newRow("punto in italiano")
        << italiano() << Testi{{"txt12", "7.5"}} << predefiniti << nonNumero << "txt12" << 0 << 2;
    QTest::newRow("risultato modificato a mano: riscritto")
        << QLocale::c() << Testi{{"txt13", "abc"}, {"txt28", "x"}} << predefiniti << nonNumero << "txt28" << 0
        << 7;
    QTest::newRow("nessun parametro") << QLocale::c() << Testi{} << std::optional<RigaParametri>()
                                      << int(Guasto::Tipo::ParametriAssenti) << "" << 0 << 0;
    RigaParametri senzaForatura = parametriPredefiniti();
    senzaForatura.p[9] = std::nullopt;
    QTest::newRow("trapanatura mancante") << QLocale::c() << Testi{} << std::optional(senzaForatura)
                                          << int(Guasto::Tipo::ParametroNonNumero) << "" << 10 << 3;
    RigaParametri senzaLimite = parametriPredefiniti();
    senzaLimite.p[1] = std::nullopt;
    QTest::newRow("limite mancante") << QLocale::c() << Testi{} << std::optional(senzaLimite)
                                     << int(Guasto::Tipo::ParametroNonNumero) << "" << 2 << 0;
    QTest::newRow("prodotto troppo grande") << QLocale::c() << Testi{{"txt1", "1E+300"}, {"txt6", "1E+300"}}
                                            << predefiniti << fuoriScala << "txt7" << 0 << 0;
    QTest::newRow("costo troppo grande")
        << QLocale::c() << Testi{{"txt15", "1E+307"}} << predefiniti << fuoriScala << "txt16" << 0 << 4;
    QTest::newRow("totale troppo grande") << QLocale::c() << Testi{{"txt15", "5E+306"}, {"txt32", "5E+306"}}
                                          << predefiniti << fuoriScala << "txt35" << 0 << 12;
}

void TestCalcoloLavorazioni::guasti() {
    QFETCH(QLocale, locale);
    QFETCH(Testi, modifiche);
    QFETCH(std::optional<RigaParametri>, parametri);
    QFETCH(int, tipo);
    QFETCH(QString, campo);
    QFETCH(int, parametro);
    QFETCH(int, scritti);
    QLocale::setDefault(locale);
    // A result that no step has reached keeps this mark.
    const QString segno = QStringLiteral("non calcolato");
    Testi t = testiEsempio(locale != QLocale::c());
    for (const QString& r : Risultati)
        t[r] = segno;
    t = con(t, modifiche);
    const Testi prima = t;

    const auto guasto = Lavorazioni::calcola(t, parametri);
    QVERIFY(guasto);
    QCOMPARE(int(guasto->tipo), tipo);
    QCOMPARE(guasto->campo, campo);
    QCOMPARE(guasto->parametro, parametro);
    if (guasto->tipo == Guasto::Tipo::CampoNonNumero)
        QCOMPARE(guasto->testo, prima.value(campo));
    for (int i = 0; i < Risultati.size(); ++i) {
        const QString& r = Risultati[i];
        if (i < scritti)
            QVERIFY2(Numeri::leggi(t[r]).has_value(), qPrintable(r + QStringLiteral(" non scritto")));
        else
            QVERIFY2(t[r] == prima[r], qPrintable(r + QStringLiteral(" scritto dopo il guasto")));
    }
    // Fields that are not results are never touched.
    for (auto it = prima.cbegin(); it != prima.cend(); ++it)
        if (!Risultati.contains(it.key()))
            QCOMPARE(t[it.key()], it.value());
}

QTEST_GUILESS_MAIN(TestCalcoloLavorazioni)
#include "test_calcololavorazioni.moc"
