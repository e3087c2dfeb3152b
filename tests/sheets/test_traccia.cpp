// The calculations' traces: for the worked examples and for random sheets, each amount's tree
// recomputes to exactly what the calculation wrote, every leaf comes from the field, rate or
// outside value it names, each step's operands are the ones its formula takes, and asking for a
// trace changes no result.

#include "core/numeri.h"
#include "sheets/calcolocosti.h"
#include "sheets/calcololavorazioni.h"
#include "sheets/calcolomateriali.h"
#include "summary/riepilogo.h"
#include "tests/sheets/parametripredefiniti.h"
#include "tests/sheets/valutatraccia.h"
#include "tests/support/locali.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>
#include <functional>

using namespace offertix;
using prova::Contesto;

namespace {

// The numeric value of an enumerator goes into the seed and the row name of the random cases, so
// changing the order changes which numbers each calculation is tried on.
enum class Calcolatore { Lavorazioni, Materiali, Costi, Riepilogo };

// One calculation over its inputs: the texts, the rates and the values from outside.
struct Caso {
    Calcolatore foglio = Calcolatore::Lavorazioni;
    Testi testi;
    // Starting from the predefined rates, the worked examples need to set none. A rate can also be
    // absent, which is how the last test provokes a missing one.
    RigaParametri parametri = Parametri::predefiniti();
    StatoPreventivo stato;
    double volMatrice = 0, volPunzone = 0;
    // P3 is the injection type. It may be unset, and risultati expects a step for txt13 when it
    // lies between 1 and 3.
    Materiali::Membri membri;
};

struct Uscita {
    std::optional<Guasto> guasto;
    Testi testi;
    StatoPreventivo stato;
};

// Works on copies of the texts and the state, so the same case can be run twice from the same
// start. A null traccia runs the calculation untraced, and an empty guasto means that it went
// through.
Uscita esegui(const Caso& caso, Traccia* traccia) {
    Uscita e{std::nullopt, caso.testi, caso.stato};
    switch (caso.foglio) {
    case Calcolatore::Lavorazioni:
        e.guasto = Lavorazioni::calcolaTracciato(e.testi, caso.parametri, traccia);
        break;
    case Calcolatore::Materiali:
        e.guasto = Materiali::calcolaTracciato(e.testi, caso.parametri, caso.volMatrice, caso.volPunzone,
                                               caso.membri, traccia);
        break;
    case Calcolatore::Costi:
        // The costs calculation also publishes into the state it is given. It gets the copy, where
        // the tests read CostoCarrelli and CostoAggiuntivi afterwards.
        e.guasto = Costi::calcolaTracciato(e.testi, caso.parametri, e.stato, traccia);
        break;
    case Calcolatore::Riepilogo:
        e.guasto = Riepilogo::aggiornaTracciato(e.stato, e.testi, traccia);
        break;
    }
    return e;
}

// The fields that verificaTraccia requires a step for. A name listed here that the calculation
// does not write fails the test, while a written field left out is not checked on its own.
QStringList risultati(const Caso& caso) {
    switch (caso.foglio) {
    case Calcolatore::Lavorazioni:
        return {"txt7",  "txt10", "txt13", "txt14", "txt16", "txt17", "txt23",
                "txt27", "txt30", "txt31", "txt33", "txt34", "txt35"};
    case Calcolatore::Materiali: {
        QStringList r;
        // Taken from the sheet's own table, so a new computed field is expected here without an
        // edit. The two volumes are recognised by address, not by name.
        for (const Materiali::Campo* c : Materiali::TuttiICampi)
            if (c->ruolo != Materiali::Ruolo::Dato && c != &Materiali::VolumeMatrice &&
                c != &Materiali::VolumePunzone)
                r << QLatin1String(c->nome);
        // An injection type other than 1 to 3 leaves its cost as it stands.
        if (!caso.membri.P3 || *caso.membri.P3 < 1 || *caso.membri.P3 > 3)
            r.removeOne(QStringLiteral("txt13"));
        return r;
    }
    case Calcolatore::Costi:
        return {"txt2", "txt5"};
    case Calcolatore::Riepilogo: {
        QStringList r;
        for (int n = 1; n <= 11; ++n)
            r << QStringLiteral("txt%1").arg(n);
        return r;
    }
    }
    return {};
}

// Joins the texts as they stand after the run with the state as it was before. The amounts must be
// the earlier ones, because a leaf has to match what the calculation was given and the costs sheet
// publishes into its own copy of the state.
Contesto contesto(const Caso& caso, const Uscita& esito) {
    Contesto c{esito.testi, caso.parametri, {}};
    // The keys must equal the origin names recorded in the trace. A name not found here is
    // reported by the evaluator as an unknown outside value.
    c.esterni = {{"VolCalcMatrice", caso.volMatrice},
                 {"VolCalcPunzone", caso.volPunzone},
                 {"CostoTotMateriali", caso.stato.CostoTotMateriali},
                 {"CostoLavorazione", caso.stato.CostoLavorazione},
                 {"CostoProgettazione", caso.stato.CostoProgettazione},
                 {"CostoMateriali", caso.stato.CostoMateriali},
                 {"CostoPortastampo", caso.stato.CostoPortastampo},
                 {"CostoNormalizzati", caso.stato.CostoNormalizzati},
                 {"CostoIniezione", caso.stato.CostoIniezione},
                 {"CostoCarrelli", caso.stato.CostoCarrelli},
                 {"CostoTrattamenti", caso.stato.CostoTrattamenti},
                 {"CostoAggiuntivi", caso.stato.CostoAggiuntivi}};
    return c;
}

Caso esempioMateriali() {
    Caso c;
    c.foglio = Calcolatore::Materiali;
    // The whole sheet is inserted empty first, then five inputs are filled in. With txt1 at 2, for
    // example, the step for txt20, txt1 × 3, gives 6.
    for (const Materiali::Campo* campo : Materiali::TuttiICampi)
        c.testi.insert(QLatin1String(campo->nome), QString());
    c.testi["txt1"] = "2";
    c.testi["txt7"] = "1.5";
    c.testi["txt14"] = "4";
    c.testi["txt16"] = "120";
    c.testi["txt17"] = "300";
    c.volMatrice = 0.8;
    c.volPunzone = 0.5;
    c.membri = {1.0, 2.0, 2};
    return c;
}

// Both surcharges apply to the same base: 1000 + 650 plus the design cost in txt2, which is p21 ×
// 10. The first takes 5 per cent of it and the second 10 per cent.
Caso esempioCosti() {
    Caso c;
    c.foglio = Calcolatore::Costi;
    c.testi = {{"txt1", "10"}, {"txt2", ""}, {"txt3", "5"}, {"txt4", "10"}, {"txt5", ""}};
    c.stato.CostoTotMateriali = 1000;
    c.stato.CostoLavorazione = 650;
    return c;
}

// Needs at least nine values, in the order of the assignments below. The fields start with a word
// that is no number, so one the calculation failed to write would not match its recomputed amount.
Caso esempioRiepilogo(const QList<double>& voci) {
    Caso c;
    c.foglio = Calcolatore::Riepilogo;
    for (int n = 1; n <= 11; ++n)
        c.testi.insert(QStringLiteral("txt%1").arg(n), QStringLiteral("vecchio"));
    c.stato.CostoLavorazione = voci[0];
    c.stato.CostoProgettazione = voci[1];
    c.stato.CostoMateriali = voci[2];
    c.stato.CostoPortastampo = voci[3];
    c.stato.CostoNormalizzati = voci[4];
    c.stato.CostoIniezione = voci[5];
    c.stato.CostoCarrelli = voci[6];
    c.stato.CostoTrattamenti = voci[7];
    c.stato.CostoAggiuntivi = voci[8];
    return c;
}

// A number with up to three decimals, negative now and then, as the locale shows it.
double casuale(QRandomGenerator& g, double massimo) {
    // The draw is a whole number of thousandths below the limit: with massimo 50, a draw of 12345
    // becomes 12.345, and the largest possible value is 49.999.
    const double v = double(g.bounded(int(massimo * 1000))) / 1000;
    // This second draw happens on each call, whatever the first gave, and turns about one value in
    // ten negative.
    return g.bounded(10) == 0 ? -v : v;
}

// Formats with the default locale of the moment, so that locale must be set before a case is
// built. The result is dereferenced unchecked: v must be a number that mostra can show.
QString testo(double v) {
    return *Numeri::mostra(v);
}

// The same seed gives the same case, since each number comes from one generator in a fixed order.
// Adding or moving a draw changes the ones after it. The braced lists below keep that order
// because their elements are evaluated left to right.
Caso casoCasuale(Calcolatore foglio, quint32 seme) {
    QRandomGenerator g(seme);
    Caso c;
    c.foglio = foglio;
    for (size_t i = 0; i < c.parametri.p.size(); ++i)
        c.parametri.p[i] = casuale(g, i < 3 ? 300 : 900);
    switch (foglio) {
    case Calcolatore::Lavorazioni:
        c.testi = testiAZero();
        // The result fields get numbers too. If the calculation left one unwritten, the stale
        // number would show up against the recomputed value.
        for (int n = 1; n <= 35; ++n)
            c.testi[QStringLiteral("txt%1").arg(n)] = testo(casuale(g, n == 3 || n == 24 ? 400 : 120));
        break;
    case Calcolatore::Materiali:
        // The assignment replaces the whole case, rates included, so the random rates are carried
        // into the example first. Without that step the predefined ones would come back.
        c = [&] {
            Caso m = esempioMateriali();
            m.parametri = c.parametri;
            return m;
        }();
        for (const char* n : {"txt1", "txt7", "txt14", "txt16", "txt17"})
            c.testi[QLatin1String(n)] = testo(casuale(g, 50));
        c.volMatrice = casuale(g, 20);
        c.volPunzone = casuale(g, 20);
        // P3 is drawn from 0 to 4, so 0 and 4 also exercise the branch that leaves txt13 as it
        // stands.
        c.membri = {double(g.bounded(3)), double(g.bounded(3)), qint32(g.bounded(5))};
        break;
    case Calcolatore::Costi:
        c.testi = {{"txt1", testo(casuale(g, 200))},
                   {"txt2", ""},
                   {"txt3", testo(casuale(g, 30))},
                   {"txt4", testo(casuale(g, 30))},
                   {"txt5", ""}};
        // Dividing by 3 and by 7 gives amounts with long fractions, so the bit for bit comparison
        // is tried on more than round thousandths.
        c.stato.CostoTotMateriali = casuale(g, 50000) / 3;
        c.stato.CostoLavorazione = casuale(g, 50000) / 7;
        break;
    case Calcolatore::Riepilogo: {
        QList<double> voci;
        for (int i = 0; i < 9; ++i)
            voci << casuale(g, 9000) / 3;
        // Texts and state are copied one by one because r carries the predefined rates, and c must
        // keep its random ones.
        const Caso r = esempioRiepilogo(voci);
        c.testi = r.testi;
        c.stato = r.stato;
        break;
    }
    }
    return c;
}

// A step's operands as "txt1 × txt6 ÷ 100": fields and rates by name, other amounts by caption.
QString firma(const Traccia& t, int i) {
    // A step that is an operand is expanded in brackets by recursion, whereas a field shows its
    // name even if this same calculation wrote it. The order of the operands is kept, so the
    // expected strings pin the order of the additions too.
    QStringList parti;
    for (const Operando& o : t.passi().at(i).operandi) {
        // The starting sign is dropped at the head of the string only. A sum whose first operand
        // is already an addition therefore begins with a plus, as the summary's txt9 does.
        if (o.operazione != Operazione::Inizio || !parti.isEmpty())
            parti << Traccia::simbolo(o.operazione);
        switch (o.origine.tipo) {
        case Origine::Tipo::Campo:
        case Origine::Tipo::Parametro:
        case Origine::Tipo::Lettura:
        case Origine::Tipo::Pubblicato:
            parti << o.origine.nome;
            break;
        case Origine::Tipo::Costante:
            parti << testo(o.valore);
            break;
        case Origine::Tipo::Passo:
            parti << QLatin1Char('[') + firma(t, o.passo) + QLatin1Char(']');
            break;
        }
    }
    return parti.join(QLatin1Char(' '));
}

} // namespace

// Lets a Caso be a column of the test data. The macro has to stand at global scope, hence after
// the namespace closes.
Q_DECLARE_METATYPE(Caso)

class TestTraccia : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row, even a failed one that returned early. The default locale belongs
    // to the whole process, so a row in Italian format would otherwise affect the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void alberoRicalcolato_data();
    void alberoRicalcolato();
    void operandi_data();
    void operandi();
    void senzaTracciaNullaCambia();
};

void TestTraccia::alberoRicalcolato_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Caso>("caso");
    Caso lavorazioni;
    lavorazioni.testi = testiEsempio();
    QTest::newRow("lavorazioni esempio") << QLocale::c() << lavorazioni;
    lavorazioni.testi = testiEsempio(true);
    QTest::newRow("lavorazioni esempio it") << italiano() << lavorazioni;
    QTest::newRow("materiali esempio") << QLocale::c() << esempioMateriali();
    QTest::newRow("costi esempio") << QLocale::c() << esempioCosti();
    // The first eight amounts add up to 2160 in txt9, and the last one brings txt11 to 2260.
    QTest::newRow("riepilogo esempio")
        << QLocale::c() << esempioRiepilogo({1000, 200, 300, 400, 50, 60, 70, 80, 100});
    const double terzo = 1.0 / 3.0;
    // The parentheses make nine copies of a third; braces would make a list of two numbers. A
    // third has no finite decimal form, so a total that adds the shown texts can differ in its
    // last bits from one that adds the stored amounts.
    QTest::newRow("riepilogo terzi") << italiano() << esempioRiepilogo(QList<double>(9, terzo));
    // Gives 100 rows, each with its own seed. For seme 3 and Costi, whose value is 2, the seed is
    // 3 × 7919 + 2 = 23759, the row is "casuale 2.3", and the odd seme selects the Italian format.
    for (quint32 seme = 1; seme <= 25; ++seme)
        for (const Calcolatore f :
             {Calcolatore::Lavorazioni, Calcolatore::Materiali, Calcolatore::Costi, Calcolatore::Riepilogo}) {
            // The texts are written in the row's own format.
            const QLocale locale = seme % 2 ? italiano() : QLocale::c();
            QLocale::setDefault(locale);
            QTest::addRow("casuale %d.%d", int(f), int(seme))
                << locale << casoCasuale(f, seme * 7919 + quint32(f));
            QLocale::setDefault(QLocale::c());
        }
}

void TestTraccia::alberoRicalcolato() {
    QFETCH(QLocale, locale);
    QFETCH(Caso, caso);
    // Must come before the run: the calculation reads its texts and the evaluator shows its values
    // in this locale.
    QLocale::setDefault(locale);
    Traccia traccia;
    const Uscita esito = esegui(caso, &traccia);
    QVERIFY2(!esito.guasto, qPrintable(esito.guasto ? esito.guasto->campo : QString()));
    prova::verificaTraccia(traccia, contesto(caso, esito), risultati(caso));
    // A failed check inside verificaTraccia returns from that function alone. Stopping here keeps
    // the code below from using step indexes that were not found.
    if (QTest::currentTestFailed())
        return;

    // What the materials sheet publishes: each member the very sum its step recomputes.
    if (caso.foglio == Calcolatore::Materiali) {
        Materiali::Totali totali;
        // Passes the same trace on, so the steps of the published members can be looked up in it
        // by member name.
        QVERIFY(!Materiali::totaliTracciato(esito.testi, totali, &traccia));
        // Kept in a named variable because the evaluator holds a reference to it and must not
        // outlive it.
        const Contesto ctx = contesto(caso, esito);
        const std::pair<const char*, double> membri[] = {
            {"CostoTotMateriali", totali.CostoTotMateriali}, {"CostoMateriali", totali.CostoMateriali},
            {"CostoPortastampo", totali.CostoPortastampo},   {"CostoNormalizzati", totali.CostoNormalizzati},
            {"CostoIniezione", totali.CostoIniezione},       {"CostoTrattamenti", totali.CostoTrattamenti}};
        for (const auto& [nome, valore] : membri) {
            const int i = traccia.passoDi(QLatin1String(nome));
            QVERIFY2(i >= 0, nome);
            // A new evaluator for each member, since the first mismatch stays in errore and makes
            // later evaluations return 0.
            prova::Valutatore v(traccia, ctx);
            QVERIFY2(prova::stessi(v.valuta(i), valore), nome);
            // After a mismatch valuta returns 0, which would pass the comparison above if the
            // member itself were 0. This check catches that case.
            QVERIFY2(v.errore.isEmpty(), qPrintable(v.errore));
        }
    }

    // The surcharges the costs sheet publishes are the very amounts its total adds.
    if (caso.foglio == Calcolatore::Costi) {
        // The index is valid here because txt5 is among the results already verified to have a
        // step.
        const Passo& totale = traccia.passi().at(traccia.passoDi("txt5"));
        QCOMPARE(totale.operandi.size(), 2);
        const Contesto ctx = contesto(caso, esito);
        prova::Valutatore v(traccia, ctx);
        // The first operand is the surcharge from txt3 and the second the one from txt4. Both are
        // compared with the state after the run, where they were published.
        QVERIFY(prova::stessi(v.valuta(totale.operandi[0].passo), esito.stato.CostoCarrelli));
        QVERIFY(prova::stessi(v.valuta(totale.operandi[1].passo), esito.stato.CostoAggiuntivi));
        QVERIFY2(v.errore.isEmpty(), qPrintable(v.errore));
    }
}

// Which fields, rates and amounts each step takes, in order, as the sheets define them.
void TestTraccia::operandi_data() {
    QTest::addColumn<Caso>("caso");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("attesa");
    Caso l;
    l.testi = testiEsempio(); // depth 100 on the die: the second band; 20 on the punch: the first
    // The depth band selects the rate, p5 for the die and p4 for the punch, so these two
    // expectations depend on the depths in the example texts.
    QTest::newRow("sgrossatura matrice") << l << "txt7"
                                         << "[[txt1 × txt6 ÷ 100] × p5] + [p7 × [txt2 × txt6 ÷ 100]]";
    QTest::newRow("sgrossatura punzone") << l << "txt23"
                                         << "[[txt18 × txt22 ÷ 100] × p4] + [p7 × [txt19 × txt22 ÷ 100]]";
    QTest::newRow("finitura") << l << "txt10"
                              << "p8 × [txt8 × txt9 ÷ 100]";
    QTest::newRow("vol foratura") << l << "txt13"
                                  << "txt11 − txt12";
    QTest::newRow("foratura") << l << "txt14"
                              << "txt13 × p10";
    QTest::newRow("erosione punzone") << l << "txt33"
                                      << "txt32 × p9";
    QTest::newRow("totale matrice") << l << "txt17"
                                    << "txt7 + txt10 + txt14 + txt16";
    QTest::newRow("totale stampo") << l << "txt35"
                                   << "txt17 + txt34";
    const Caso m = esempioMateriali();
    QTest::newRow("grezzo matrice") << m << "txt2"
                                    << "txt1 × p11 × p12";
    QTest::newRow("volume portamatrice") << m << "txt20"
                                         << "txt1 × 3";
    QTest::newRow("portamatrice") << m << "txt21"
                                  << "txt20 × p13 × p14";
    QTest::newRow("sede piana") << m << "txt3"
                                << "VolCalcMatrice × p19";
    QTest::newRow("sede non piana") << m << "txt9"
                                    << "VolCalcPunzone × p20";
    QTest::newRow("lavorazione sede") << m << "txt10"
                                      << "txt9 × p5";
    // With the example's injection type, 2, the step has the rate p16 as its single operand.
    QTest::newRow("ugello") << m << "txt13"
                            << "p16";
    QTest::newRow("estrattori") << m << "txt15"
                                << "txt14 × p18";
    QTest::newRow("normalizzati") << m << "txt18"
                                  << "txt15 + txt13 + txt16 + txt17";
    QTest::newRow("totale materiali") << m << "txt19"
                                      << "txt6 + txt12 + txt18";
    const Caso c = esempioCosti();
    QTest::newRow("progettazione") << c << "txt2"
                                   << "p21 × txt1";
    // The base is an intermediate step and appears in brackets, while txt2, written by this same
    // calculation, appears by name because it is read back as a field.
    QTest::newRow("costi aggiuntivi") << c << "txt5"
                                      << "[txt3 × [CostoTotMateriali + CostoLavorazione + txt2] ÷ 100] + "
                                         "[txt4 × [CostoTotMateriali + CostoLavorazione + txt2] ÷ 100]";
    const Caso r = esempioRiepilogo({1000, 200, 300, 400, 50, 60, 70, 80, 100});
    QTest::newRow("riepilogo lavorazione") << r << "txt1"
                                           << "CostoLavorazione";
    QTest::newRow("riepilogo carrelli") << r << "txt7"
                                        << "CostoCarrelli";
    QTest::newRow("riepilogo stampo") << r << "txt9"
                                      << "+ txt1 + txt2 + txt3 + txt4 + txt5 + txt6 + txt7 + txt8";
    QTest::newRow("riepilogo aggiuntivi") << r << "txt10"
                                          << "CostoAggiuntivi";
    QTest::newRow("riepilogo totale") << r << "txt11"
                                      << "txt9 + txt10";
}

void TestTraccia::operandi() {
    QFETCH(Caso, caso);
    QFETCH(QString, campo);
    QFETCH(QString, attesa);
    Traccia traccia;
    // A calculation that stopped at a failure could leave the step missing, so success is required
    // before looking it up.
    QVERIFY(!esegui(caso, &traccia).guasto);
    const int i = traccia.passoDi(campo);
    QVERIFY(i >= 0);
    QCOMPARE(firma(traccia, i), attesa);
    // Rates are named by the parameter sheet's captions.
    for (const Operando& o : traccia.passi().at(i).operandi)
        if (o.origine.tipo == Origine::Tipo::Parametro)
            QVERIFY2(o.didascalia.startsWith(Parametri::nomeLeggibile(o.origine.parametro)),
                     qPrintable(o.didascalia));
}

// The same calculation with and without a trace writes the same texts, publishes the same
// amounts and stops at the same failure.
void TestTraccia::senzaTracciaNullaCambia() {
    for (quint32 seme = 1; seme <= 40; ++seme) {
        for (const Calcolatore f :
             {Calcolatore::Lavorazioni, Calcolatore::Materiali, Calcolatore::Costi, Calcolatore::Riepilogo}) {
            Caso caso = casoCasuale(f, seme);
            // Now and then a field that is not a number or a missing rate.
            if (seme % 5 == 0)
                caso.testi[caso.testi.keys().at(int(seme) % caso.testi.size())] = QStringLiteral("x");
            // Seeds 7, 14, 21, 28 and 35 remove the rates at index 7, 14, 0, 7 and 14, that is p8,
            // p15, p1, p8 and p15. Seed 35 also puts in the bad text.
            if (seme % 7 == 0)
                caso.parametri.p[seme % 21] = std::nullopt;
            Traccia traccia;
            const Uscita con = esegui(caso, &traccia);
            const Uscita senza = esegui(caso, nullptr);
            // Compared even when the runs failed: both must have left the same texts behind at the
            // point where they stopped.
            QCOMPARE(con.testi, senza.testi);
            QCOMPARE(con.guasto.has_value(), senza.guasto.has_value());
            if (con.guasto) {
                QCOMPARE(con.guasto->campo, senza.guasto->campo);
                QCOMPARE(con.guasto->parametro, senza.guasto->parametro);
            }
            // Comparing bits instead of using == also tells 0 from negative zero and accepts two
            // identical NaN values.
            QVERIFY(prova::stessi(con.stato.CostoCarrelli, senza.stato.CostoCarrelli));
            QVERIFY(prova::stessi(con.stato.CostoAggiuntivi, senza.stato.CostoAggiuntivi));
        }
    }
}

// The tests work on texts and numbers without opening a window, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestTraccia)
#include "test_traccia.moc"
