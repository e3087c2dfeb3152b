// The materials calculation as a function of texts: the raw blocks, the mould bases, the
// machining of their seats, the injection and the standard parts, in the sheet's order, and
// the totals the confirm publishes.

#include "core/parametri.h"
#include "sheets/calcolomateriali.h"
#include "tests/support/locali.h"

#include <QLocale>
#include <QSet>
#include <QTest>

using namespace offertix;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint32>)

namespace {

RigaParametri predefiniti() {
    return Parametri::predefiniti();
}

// The sheet's fields, each with the same text.
Testi campi(const QString& testo = QString()) {
    Testi t;
    for (const Materiali::Campo* c : Materiali::TuttiICampi)
        t.insert(QLatin1String(c->nome), testo);
    return t;
}

// "txt1=2;txt14=4" into the fields.
void imposta(Testi& testi, const QString& coppie) {
    for (const QString& coppia : coppie.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype uguale = coppia.indexOf(QLatin1Char('='));
        testi[coppia.left(uguale)] = coppia.mid(uguale + 1);
    }
}

// Every "txtN=text" of the list must be what the field shows.
void verifica(const Testi& testi, const QString& attesi) {
    for (const QString& coppia : attesi.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype uguale = coppia.indexOf(QLatin1Char('='));
        const QString nome = coppia.left(uguale);
        QVERIFY2(testi.contains(nome), qPrintable(nome));
        QCOMPARE(QString(nome + QLatin1Char('=') + testi.value(nome)), coppia);
    }
}

} // namespace

class TestCalcoloMateriali : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void tabellaDeiCampi();
    void tuttoZero();
    void esempi_data();
    void esempi();
    void chiusura_data();
    void chiusura();
    void iniezione_data();
    void iniezione();
    void risultatiEIngressi_data();
    void risultatiEIngressi();
    void campoVuotoDiventaZero();
    void totaliDalleCifreMostrate();
    void guasti_data();
    void guasti();
    void costoIniezione_data();
    void costoIniezione();
    void totali_data();
    void totali();
    void totaliGuasti_data();
    void totaliGuasti();
};

// Each field once, its stored column the one with its number, and an entry only where the
// estimator types or the machining sheet publishes.
void TestCalcoloMateriali::tabellaDeiCampi() {
    QSet<QString> nomi, colonne;
    QStringList ingressi;
    for (const Materiali::Campo* c : Materiali::TuttiICampi) {
        const QString nome = QLatin1String(c->nome);
        nomi << nome;
        colonne << QLatin1String(c->colonna);
        QCOMPARE(QString(QLatin1Char('v') + nome.mid(3)), QLatin1String(c->colonna));
        QVERIFY2(*c->didascalia, c->nome);
        if (c->ruolo != Materiali::Ruolo::Risultato)
            ingressi << nome;
    }
    QCOMPARE(nomi.size(), 23);
    QCOMPARE(colonne.size(), 23);
    QCOMPARE(ingressi, QStringList({"txt1", "txt7", "txt14", "txt16", "txt17"}));

    // Whatever the entries hold, every other field is rewritten by the calculation.
    Testi testi = campi(QStringLiteral("999999"));
    for (const QString& n : ingressi)
        testi[n] = QStringLiteral("1");
    QCOMPARE(Materiali::calcola(testi, predefiniti(), 0, 0, {}), std::nullopt);
    for (const Materiali::Campo* c : Materiali::TuttiICampi)
        if (c->ruolo == Materiali::Ruolo::Risultato)
            QVERIFY2(testi.value(QLatin1String(c->nome)) != QStringLiteral("999999"), c->nome);
}

void TestCalcoloMateriali::tuttoZero() {
    // Empty fields and no volumes: only the injection cost of the starting choice shows.
    RigaParametri riga = predefiniti();
    riga.p[14] = 215.5;
    QLocale::setDefault(italiano());
    Testi testi = campi();
    QCOMPARE(Materiali::calcola(testi, riga, 0, 0, {}), std::nullopt);
    for (auto it = testi.cbegin(); it != testi.cend(); ++it) {
        const bool p15 = it.key() == "txt13" || it.key() == "txt18" || it.key() == "txt19";
        QCOMPARE(QString(it.key() + ' ' + it.value()), QString(it.key() + (p15 ? " 215,5" : " 0")));
    }
}

void TestCalcoloMateriali::esempi_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("ingressi");
    QTest::addColumn<double>("volMatrice");
    QTest::addColumn<double>("volPunzone");
    QTest::addColumn<double>("p1");
    QTest::addColumn<double>("p2");
    QTest::addColumn<int>("p3");
    QTest::addColumn<QString>("attesi");

    QTest::newRow("acciaio, virgola")
        << italiano() << "txt1=2" << 0.0 << 0.0 << 1.0 << 1.0 << 1 << "txt2=62,4;txt20=6;txt21=187,2";
    QTest::newRow("acciaio, punto") << QLocale::c() << "txt1=2" << 0.0 << 0.0 << 1.0 << 1.0 << 1
                                    << "txt2=62.4;txt20=6;txt21=187.2";
    QTest::newRow("foglio completo")
        << QLocale::c() << "txt1=2;txt7=1.5;txt14=4;txt16=120;txt17=300" << 0.8 << 0.5 << 1.0 << 2.0 << 2
        << "txt1=2;txt2=62.4;txt20=6;txt21=187.2;txt3=0.8;txt4=24;txt5=211.2;txt6=273.6;"
           "txt7=1.5;txt8=46.8;txt22=4.5;txt23=140.4;txt9=1.5;txt10=45;txt11=185.4;txt12=232.2;"
           "txt13=650;txt14=4;txt15=60;txt16=120;txt17=300;txt18=1130;txt19=1635.8";
    QTest::newRow("camera calda, virgola")
        << italiano() << "txt7=0,5;txt14=2;txt17=10,5" << 0.0 << 0.25 << 2.0 << 1.0 << 3
        << "txt8=15,6;txt22=1,5;txt23=46,8;txt9=0,25;txt10=7,5;txt11=54,3;txt12=69,9;"
           "txt13=850;txt15=30;txt18=890,5;txt19=960,4";
    // Each total adds the shown texts: 1/3 shows with 15 digits and the sum uses that.
    QTest::newRow("terzi") << QLocale::c() << "txt16=0.333333333333333;txt17=0.333333333333333" << 0.0 << 0.0
                           << 1.0 << 1.0 << 1 << "txt18=200.666666666667;txt19=200.666666666667";
}

void TestCalcoloMateriali::esempi() {
    QFETCH(QLocale, locale);
    QFETCH(QString, ingressi);
    QFETCH(double, volMatrice);
    QFETCH(double, volPunzone);
    QFETCH(double, p1);
    QFETCH(double, p2);
    QFETCH(int, p3);
    QFETCH(QString, attesi);
    QLocale::setDefault(locale);
    Testi testi = campi();
    imposta(testi, ingressi);
    QCOMPARE(Materiali::calcola(testi, predefiniti(), volMatrice, volPunzone, {p1, p2, p3}), std::nullopt);
    verifica(testi, attesi);
}

void TestCalcoloMateriali::chiusura_data() {
    QTest::addColumn<bool>("matrice");
    QTest::addColumn<std::optional<double>>("valore");
    QTest::addColumn<QString>("attesi");
    // Volumes 2 (die) and 1.5 (punch); p19 1 for flat, p20 3 for non-flat; milling 30 per dm3.
    const QString matricePiana = "txt3=2;txt4=60;txt9=1.5;txt10=45";
    const QString matriceNonPiana = "txt3=6;txt4=180;txt9=1.5;txt10=45";
    const QString punzoneNonPiano = "txt3=2;txt4=60;txt9=4.5;txt10=135";
    QTest::newRow("matrice 1") << true << std::optional(1.0) << matricePiana;
    QTest::newRow("matrice 2") << true << std::optional(2.0) << matriceNonPiana;
    QTest::newRow("matrice 5") << true << std::optional(5.0) << matriceNonPiana;
    QTest::newRow("matrice 0") << true << std::optional(0.0) << matriceNonPiana;
    QTest::newRow("matrice 1.5") << true << std::optional(1.5) << matriceNonPiana;
    QTest::newRow("matrice vuoto") << true << std::optional<double>() << matriceNonPiana;
    QTest::newRow("punzone 1") << false << std::optional(1.0) << matricePiana;
    QTest::newRow("punzone 2") << false << std::optional(2.0) << punzoneNonPiano;
    QTest::newRow("punzone -1") << false << std::optional(-1.0) << punzoneNonPiano;
    QTest::newRow("punzone vuoto") << false << std::optional<double>() << punzoneNonPiano;
}

void TestCalcoloMateriali::chiusura() {
    QFETCH(bool, matrice);
    QFETCH(std::optional<double>, valore);
    QFETCH(QString, attesi);
    Materiali::Membri membri;
    (matrice ? membri.P1 : membri.P2) = valore;
    Testi testi = campi();
    QCOMPARE(Materiali::calcola(testi, predefiniti(), 2, 1.5, membri), std::nullopt);
    verifica(testi, attesi);
}

void TestCalcoloMateriali::iniezione_data() {
    QTest::addColumn<std::optional<qint32>>("P3");
    QTest::addColumn<QString>("attesi");
    // txt13 holds "77" before; ejectors 1 (15), treatments 3.
    QTest::newRow("materozza") << std::optional<qint32>(1) << "txt13=200;txt18=218;txt19=218";
    QTest::newRow("ugello") << std::optional<qint32>(2) << "txt13=650;txt18=668;txt19=668";
    QTest::newRow("camera calda") << std::optional<qint32>(3) << "txt13=850;txt18=868;txt19=868";
    QTest::newRow("0") << std::optional<qint32>(0) << "txt13=77;txt18=95;txt19=95";
    QTest::newRow("4") << std::optional<qint32>(4) << "txt13=77;txt18=95;txt19=95";
    QTest::newRow("-2") << std::optional<qint32>(-2) << "txt13=77;txt18=95;txt19=95";
    QTest::newRow("nessuno") << std::optional<qint32>() << "txt13=77;txt18=95;txt19=95";
}

void TestCalcoloMateriali::iniezione() {
    QFETCH(std::optional<qint32>, P3);
    QFETCH(QString, attesi);
    Testi testi = campi();
    imposta(testi, "txt13=77;txt14=1;txt16=3");
    Materiali::Membri membri;
    membri.P3 = P3;
    QCOMPARE(Materiali::calcola(testi, predefiniti(), 0, 0, membri), std::nullopt);
    verifica(testi, attesi);
}

void TestCalcoloMateriali::risultatiEIngressi_data() {
    QTest::addColumn<QString>("digitati");
    QTest::addColumn<QString>("attesi");
    // A value typed into a result is rewritten; one typed into an input is used.
    QTest::newRow("txt2") << "txt2=999"
                          << "txt2=0;txt6=0";
    QTest::newRow("txt20") << "txt20=999"
                           << "txt20=0;txt21=0";
    QTest::newRow("txt3") << "txt3=999"
                          << "txt3=0;txt4=0";
    QTest::newRow("txt22") << "txt22=999"
                           << "txt22=0;txt23=0";
    QTest::newRow("txt9") << "txt9=999"
                          << "txt9=0;txt10=0";
    QTest::newRow("txt15") << "txt15=999"
                           << "txt15=0;txt18=200";
    QTest::newRow("txt18, txt19") << "txt18=999;txt19=999"
                                  << "txt18=200;txt19=200";
    QTest::newRow("txt5, txt6, txt11, txt12") << "txt5=9;txt6=9;txt11=9;txt12=9"
                                              << "txt5=0;txt6=0;txt11=0;txt12=0";
    QTest::newRow("txt13 con materozza") << "txt13=77"
                                         << "txt13=200;txt19=200";
    QTest::newRow("txt1") << "txt1=1"
                          << "txt2=31.2;txt20=3;txt21=93.6;txt5=93.6;txt6=124.8";
    QTest::newRow("txt7") << "txt7=1"
                          << "txt8=31.2;txt22=3;txt23=93.6;txt11=93.6;txt12=124.8";
    QTest::newRow("txt14") << "txt14=3"
                           << "txt15=45;txt18=245";
    QTest::newRow("txt16") << "txt16=10"
                           << "txt16=10;txt18=210;txt19=210";
    QTest::newRow("txt17") << "txt17=5.5"
                           << "txt17=5.5;txt18=205.5;txt19=205.5";
}

void TestCalcoloMateriali::risultatiEIngressi() {
    QFETCH(QString, digitati);
    QFETCH(QString, attesi);
    Testi testi = campi(QStringLiteral("0"));
    imposta(testi, digitati);
    QCOMPARE(Materiali::calcola(testi, predefiniti(), 0, 0, {}), std::nullopt);
    verifica(testi, attesi);
}

void TestCalcoloMateriali::campoVuotoDiventaZero() {
    Testi testi = campi(QStringLiteral("1"));
    testi["txt14"] = QString();
    QCOMPARE(Materiali::calcola(testi, predefiniti(), 0, 0, {}), std::nullopt);
    verifica(testi, "txt14=0;txt15=0");
}

void TestCalcoloMateriali::totaliDalleCifreMostrate() {
    // The die's raw block costs 1/3 × 7.8 × 4 = 10.4 but passes through 15 shown digits:
    // txt1 "0.333333333333333" gives 10.3999999999999896 shown as "10.4", and txt6 adds the
    // shown "10.4", not the unrounded product.
    Testi testi = campi();
    imposta(testi, "txt1=0.333333333333333");
    QCOMPARE(Materiali::calcola(testi, predefiniti(), 0, 0, {}), std::nullopt);
    verifica(testi, "txt2=10.4;txt20=0.999999999999999;txt21=31.2;txt5=31.2;txt6=41.6");
}

void TestCalcoloMateriali::guasti_data() {
    QTest::addColumn<QString>("digitati");
    QTest::addColumn<int>("parametroVuoto"); // 0: none
    QTest::addColumn<bool>("senzaRiga");
    QTest::addColumn<double>("p1");
    QTest::addColumn<int>("p3");
    QTest::addColumn<int>("tipo"); // -1: no failure
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("parametro");
    QTest::addColumn<QString>("prima");   // written before the failure
    QTest::addColumn<QString>("intatti"); // still "9"

    const int nonNumero = int(Guasto::Tipo::CampoNonNumero);
    const int parametroVuoto = int(Guasto::Tipo::ParametroNonNumero);
    QTest::newRow("txt1 lettere") << "txt1=abc" << 0 << false << 1.0 << 1 << nonNumero << "txt1" << 0 << ""
                                  << "txt2;txt20;txt19";
    QTest::newRow("txt7 spazio") << "txt7= " << 0 << false << 1.0 << 1 << nonNumero << "txt7" << 0
                                 << "txt2=31.2;txt4=30"
                                 << "txt8;txt22";
    QTest::newRow("txt14 lettere") << "txt14=x" << 0 << false << 1.0 << 1 << nonNumero << "txt14" << 0
                                   << "txt10=30;txt13=200"
                                   << "txt15;txt18";
    QTest::newRow("txt16 virgola") << "txt16=1,5" << 0 << false << 1.0 << 1 << nonNumero << "txt16" << 0
                                   << "txt15=15"
                                   << "txt18;txt5";
    QTest::newRow("txt13 lettere") << "txt13=abc" << 0 << false << 1.0 << 0 << nonNumero << "txt13" << 0
                                   << "txt15=15"
                                   << "txt18;txt5";
    QTest::newRow("senza parametri") << "" << 0 << true << 1.0 << 1 << int(Guasto::Tipo::ParametriAssenti)
                                     << "" << 0 << ""
                                     << "txt2;txt20;txt13";
    QTest::newRow("p13 vuoto") << "" << 13 << false << 1.0 << 1 << parametroVuoto << "" << 13
                               << "txt2=31.2;txt20=3"
                               << "txt21;txt3";
    QTest::newRow("p20 vuoto, non piana")
        << "" << 20 << false << 2.0 << 1 << parametroVuoto << "" << 20 << "txt21=93.6"
        << "txt3;txt4";
    QTest::newRow("p20 vuoto, piana")
        << "" << 20 << false << 1.0 << 1 << -1 << "" << 0 << "txt3=1;txt19=526.6"
        << "";
    QTest::newRow("p16 vuoto, ugello")
        << "" << 16 << false << 1.0 << 2 << parametroVuoto << "" << 16 << "txt10=30"
        << "txt13;txt15";
    QTest::newRow("p16 vuoto, materozza") << "" << 16 << false << 1.0 << 1 << -1 << "" << 0 << "txt13=200"
                                          << "";
    QTest::newRow("p5 vuoto") << "" << 5 << false << 1.0 << 1 << parametroVuoto << "" << 5 << "txt3=1"
                              << "txt4;txt8";
    QTest::newRow("troppo grande") << "txt1=1E+308" << 0 << false << 1.0 << 1 << int(Guasto::Tipo::FuoriScala)
                                   << "txt2" << 0 << ""
                                   << "txt2;txt20";
    QTest::newRow("somma troppo grande") << "txt16=1E+308;txt17=1E+308" << 0 << false << 1.0 << 1
                                         << int(Guasto::Tipo::FuoriScala) << "txt18" << 0 << "txt15=15"
                                         << "txt18;txt5";
}

void TestCalcoloMateriali::guasti() {
    QFETCH(QString, digitati);
    QFETCH(int, parametroVuoto);
    QFETCH(bool, senzaRiga);
    QFETCH(double, p1);
    QFETCH(int, p3);
    QFETCH(int, tipo);
    QFETCH(QString, campo);
    QFETCH(int, parametro);
    QFETCH(QString, prima);
    QFETCH(QString, intatti);

    // Every result holds "9" beforehand, every input 1, both volumes 1.
    Testi testi = campi(QStringLiteral("9"));
    imposta(testi, "txt1=1;txt7=1;txt14=1;txt16=1;txt17=1;txt13=9");
    imposta(testi, digitati);
    std::optional<RigaParametri> riga = predefiniti();
    if (parametroVuoto)
        riga->p[size_t(parametroVuoto - 1)].reset();
    if (senzaRiga)
        riga.reset();
    Materiali::Membri membri;
    membri.P1 = p1;
    membri.P3 = p3;

    const auto guasto = Materiali::calcola(testi, riga, 1, 1, membri);
    if (tipo < 0) {
        QCOMPARE(guasto, std::nullopt);
    } else {
        QVERIFY(guasto.has_value());
        QCOMPARE(int(guasto->tipo), tipo);
        QCOMPARE(guasto->campo, campo);
        QCOMPARE(guasto->parametro, parametro);
        if (guasto->tipo == Guasto::Tipo::CampoNonNumero)
            QCOMPARE(guasto->testo, testi.value(campo));
    }
    verifica(testi, prima);
    for (const QString& nome : intatti.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        QCOMPARE(QString(nome + ' ' + testi.value(nome)), QString(nome + " 9"));
}

void TestCalcoloMateriali::costoIniezione_data() {
    QTest::addColumn<std::optional<qint32>>("P3");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("materozza") << std::optional<qint32>(1) << "200,25";
    QTest::newRow("ugello") << std::optional<qint32>(2) << "650,5";
    QTest::newRow("camera calda") << std::optional<qint32>(3) << "850";
    QTest::newRow("0") << std::optional<qint32>(0) << "abc";
    QTest::newRow("nessuno") << std::optional<qint32>() << "abc";
}

void TestCalcoloMateriali::costoIniezione() {
    // The option buttons put the rate's text into txt13 and touch nothing else.
    QFETCH(std::optional<qint32>, P3);
    QFETCH(QString, atteso);
    QLocale::setDefault(italiano());
    RigaParametri riga = predefiniti();
    riga.p[14] = 200.25;
    riga.p[15] = 650.5;
    Testi testi = campi(QStringLiteral("5"));
    testi["txt13"] = QStringLiteral("abc");
    const Testi prima = testi;
    QCOMPARE(Materiali::costoIniezione(testi, riga, P3), std::nullopt);
    QCOMPARE(testi.value("txt13"), atteso);
    testi["txt13"] = QStringLiteral("abc");
    QCOMPARE(testi, prima);

    riga.p[14].reset();
    riga.p[15].reset();
    riga.p[16].reset();
    const auto guasto = Materiali::costoIniezione(testi, riga, P3);
    QCOMPARE(guasto.has_value(), P3 && *P3 >= 1 && *P3 <= 3);
    QCOMPARE(testi.value("txt13"), QStringLiteral("abc"));
}

void TestCalcoloMateriali::totali_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("testi");
    QTest::addColumn<double>("totMateriali");
    QTest::addColumn<double>("materiali");
    QTest::addColumn<double>("portastampo");
    QTest::addColumn<double>("normalizzati");
    QTest::addColumn<double>("iniezione");
    QTest::addColumn<double>("trattamenti");
    QTest::newRow("62,4 e 10") << italiano() << "txt2=62,4;txt8=10" << 0.0 << 72.4 << 0.0 << 0.0 << 0.0
                               << 0.0;
    QTest::newRow("foglio completo")
        << QLocale::c()
        << "txt2=62.4;txt5=211.2;txt8=46.8;txt11=185.4;txt13=650;txt15=60;txt16=120;txt17=300;txt19=1635.8"
        << 1635.8 << 109.2 << 396.6 << 360.0 << 650.0 << 120.0;
    QTest::newRow("negativi") << QLocale::c() << "txt5=-3;txt11=1;txt15=-2.5;txt19=-4.5" << -4.5 << 0.0
                              << -2.0 << -2.5 << 0.0 << 0.0;
}

void TestCalcoloMateriali::totali() {
    QFETCH(QLocale, locale);
    QFETCH(QString, testi);
    QFETCH(double, totMateriali);
    QFETCH(double, materiali);
    QFETCH(double, portastampo);
    QFETCH(double, normalizzati);
    QFETCH(double, iniezione);
    QFETCH(double, trattamenti);
    QLocale::setDefault(locale);
    Testi campiTesti = campi(QStringLiteral("0"));
    imposta(campiTesti, testi);
    Materiali::Totali t;
    t.CostoMateriali = -1; // overwritten
    QCOMPARE(Materiali::totali(campiTesti, t), std::nullopt);
    QCOMPARE(t.CostoTotMateriali, totMateriali);
    QCOMPARE(t.CostoMateriali, materiali);
    QCOMPARE(t.CostoPortastampo, portastampo);
    QCOMPARE(t.CostoNormalizzati, normalizzati);
    QCOMPARE(t.CostoIniezione, iniezione);
    QCOMPARE(t.CostoTrattamenti, trattamenti);
}

void TestCalcoloMateriali::totaliGuasti_data() {
    QTest::addColumn<QString>("testi");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("campo");
    QTest::newRow("txt8 lettere") << "txt8=abc" << int(Guasto::Tipo::CampoNonNumero) << "txt8";
    QTest::newRow("txt16 vuoto") << "txt16=" << int(Guasto::Tipo::CampoNonNumero) << "txt16";
    QTest::newRow("somma infinita") << "txt5=1E+308;txt11=1E+308" << int(Guasto::Tipo::FuoriScala) << "txt5";
}

void TestCalcoloMateriali::totaliGuasti() {
    // Nothing of the totals comes out when one cannot be had.
    QFETCH(QString, testi);
    QFETCH(int, tipo);
    QFETCH(QString, campo);
    Testi campiTesti = campi(QStringLiteral("1"));
    imposta(campiTesti, testi);
    Materiali::Totali t;
    t.CostoTotMateriali = -7;
    const auto guasto = Materiali::totali(campiTesti, t);
    QVERIFY(guasto.has_value());
    QCOMPARE(int(guasto->tipo), tipo);
    QCOMPARE(guasto->campo, campo);
    QCOMPARE(t.CostoTotMateriali, -7.0);
}

QTEST_GUILESS_MAIN(TestCalcoloMateriali)
#include "test_calcolomateriali.moc"
