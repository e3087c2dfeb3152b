// The whole quote of one model, through the real windows, from the register to the stored
// summary: a new model, the machining sheet with its CAD acquisitions, the materials, the
// additional costs and the quote. Then every stored row is checked against the others.

#include "app/frmmain.h"
#include "core/numeri.h"
#include "core/parametri.h"
#include "core/statopreventivo.h"
#include "sheets/frmcosti.h"
#include "sheets/frmlavorazioni.h"
#include "sheets/frmmateriali.h"
#include "store/archivio.h"
#include "summary/frmcalcolo.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintaaperturaparametri.h"
#include "tests/support/fintaautomazione.h"
#include "tests/support/fintimessaggi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace offertix;

namespace {

void premi(QWidget* finestra, const char* nome) {
    auto* p = finestra->findChild<QAbstractButton*>(QLatin1String(nome));
    QVERIFY2(p, nome);
    QVERIFY2(p->isEnabled(), nome);
    p->click();
}

void scrivi(QWidget* finestra, const QList<QPair<const char*, const char*>>& testi) {
    for (const auto& [nome, testo] : testi) {
        auto* c = finestra->findChild<QLineEdit*>(QLatin1String(nome));
        QVERIFY2(c, nome);
        c->setText(QString::fromUtf8(testo));
    }
}

QString testo(QWidget* finestra, const char* nome) {
    auto* c = finestra->findChild<QLineEdit*>(QLatin1String(nome));
    return c ? c->text() : QStringLiteral("<manca %1>").arg(QLatin1String(nome));
}

double v(const Riga& riga, const char* colonna) {
    return riga.value(QLatin1String(colonna)).value_or(-1e300);
}

} // namespace

class TestPreventivo : public QObject {
    Q_OBJECT

private slots:
    void preventivoCompleto_data();
    void preventivoCompleto();
};

void TestPreventivo::preventivoCompleto_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("punto") << QLocale::c();
    QTest::newRow("virgola") << QLocale(QLocale::Italian, QLocale::Italy);
}

void TestPreventivo::preventivoCompleto() {
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    const auto n = [](double x) { return *Numeri::mostra(x); }; // a number as the user sees it

    ArchivioTemporaneo db;
    QVERIFY(db.archivio().salvaParametri(Parametri::predefiniti()).ok());
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    FintaAutomazione cad;
    FintaAperturaParametri parametri;

    QPointer<frmLavorazioni> lavorazioni;
    QPointer<frmMateriali> materiali;
    QPointer<frmCosti> costi;
    QPointer<frmCalcolo> calcolo;
    FinestreMain finestre;
    finestre.lavorazioni = [&](QWidget* p) -> QWidget* {
        lavorazioni = new frmLavorazioni(db.archivio(), stato, messaggi, cad, parametri, p);
        lavorazioni->carica();
        return lavorazioni;
    };
    finestre.materiali = [&](QWidget* p) -> QWidget* {
        materiali = new frmMateriali(db.archivio(), stato, messaggi, parametri, p);
        materiali->carica();
        return materiali;
    };
    finestre.costi = [&](QWidget* p) -> QWidget* {
        costi = new frmCosti(db.archivio(), stato, messaggi, parametri, p);
        costi->carica();
        return costi;
    };
    finestre.calcolo = [&](QWidget* p) -> QWidget* {
        calcolo = new frmCalcolo(db.archivio(), stato, messaggi, p);
        calcolo->carica();
        return calcolo;
    };
    frmMain principale(db.archivio(), stato, messaggi, finestre);
    principale.show();

    // A new model in the register, then chosen as the current one.
    auto* codice = principale.findChild<QComboBox*>(QStringLiteral("cboCodice"));
    auto* descr = principale.findChild<QComboBox*>(QStringLiteral("cboDescr"));
    premi(&principale, "cmdNuovo");
    QCOMPARE(codice->currentText(), QStringLiteral("1"));
    descr->setEditText(QStringLiteral("Coperchio L'arco"));
    premi(&principale, "cmdSalva");
    QCOMPARE(messaggi.prendi(), QStringList{"Nuovo modello aggiunto !"});
    QCOMPARE(stato.CodiceModello, 0);
    codice->setCurrentIndex(0);
    emit codice->activated(0);
    QCOMPARE(stato.CodiceModello, 1);
    QCOMPARE(stato.DescrModello, QStringLiteral("Coperchio L'arco"));

    // Machining: the raw block, then the machined part, active in the CAD application.
    premi(&principale, "Command1");
    QVERIFY(principale.isMinimized());
    QVERIFY(lavorazioni && lavorazioni->isVisible());
    QCOMPARE(testo(lavorazioni, "txt35"), QStringLiteral("0"));
    cad.serviCorpo(0.006, {});
    premi(lavorazioni, "Command7");
    cad.serviCorpo(0.004, {0.01, 0.02, 0.03});
    premi(lavorazioni, "Command6");
    QCOMPARE(stato.VolGrezzoMatrice, 6.0);
    QCOMPARE(stato.VolCalcMatrice, 2.0);
    cad.serviCorpo(0.005, {});
    premi(lavorazioni, "Command4");
    cad.serviCorpo(0.003, {0.02, 0.03});
    premi(lavorazioni, "Command5");
    QCOMPARE(stato.VolCalcPunzone, 2.0);
    QVERIFY(cad.vivi.isEmpty());
    scrivi(lavorazioni, {{"txt1", "60"},
                         {"txt2", "40"},
                         {"txt3", "100"},
                         {"txt8", "20"},
                         {"txt15", "2"},
                         {"txt18", "100"},
                         {"txt24", "20"},
                         {"txt25", "10"},
                         {"txt32", "1"}});
    lavorazioni->findChild<QLineEdit*>(QStringLiteral("txt12"))->setText(n(3.5));
    lavorazioni->findChild<QLineEdit*>(QStringLiteral("txt29"))->setText(n(2.8));
    premi(lavorazioni, "cmdCalcola");
    QCOMPARE(testo(lavorazioni, "txt17"), n(141.24));
    QCOMPARE(testo(lavorazioni, "txt34"), n(68.3));
    QCOMPARE(testo(lavorazioni, "txt35"), n(209.54));
    premi(lavorazioni, "Command8");
    QTRY_VERIFY(lavorazioni.isNull());
    QVERIFY(!principale.isMinimized());
    QCOMPARE(stato.CostoLavorazione, 209.54);
    QCOMPARE(stato.VolGrezzoPunzone, 5.0);

    // Materials: the raw-block volumes come from the machining sheet.
    premi(&principale, "Command2");
    QVERIFY(materiali);
    QCOMPARE(testo(materiali, "txt1"), QStringLiteral("6"));
    QCOMPARE(testo(materiali, "txt7"), QStringLiteral("5"));
    premi(materiali, "Option2"); // die: non-flat parting line
    premi(materiali, "Option6"); // nozzle
    QCOMPARE(testo(materiali, "txt13"), QStringLiteral("650"));
    scrivi(materiali, {{"txt14", "4"}, {"txt16", "120"}, {"txt17", "300"}});
    premi(materiali, "Command8");
    QTRY_VERIFY(materiali.isNull());

    // Additional costs: design hours and the two surcharges.
    premi(&principale, "Command3");
    QVERIFY(costi);
    scrivi(costi, {{"txt1", "10"}, {"txt3", "5"}, {"txt4", "10"}});
    premi(costi, "cmdCalcola");
    premi(costi, "Command8");
    QTRY_VERIFY(costi.isNull());

    // The quote: refreshed from what the sheets published, then stored.
    premi(&principale, "Command4");
    QVERIFY(calcolo);
    premi(calcolo, "cmdAggiorna");
    premi(calcolo, "Command8");
    QTRY_VERIFY(calcolo.isNull());
    QVERIFY(messaggi.testi().isEmpty());

    // Every stored row of the model, and how they add up.
    Archivio& a = db.archivio();
    const Riga lav = a.caricaRiga(Foglio::Lavorazioni, 1)->value();
    const Riga mat = a.caricaRiga(Foglio::Materiali, 1)->value();
    const Riga cos = a.caricaRiga(Foglio::Costi, 1)->value();
    const Riga tot = a.caricaRiga(Foglio::Totali, 1)->value();
    for (const char* tabella : {"Modello", "Lavorazioni", "Materiali", "Costi", "Totali"})
        QCOMPARE(db.sql(QStringLiteral("SELECT codice FROM %1").arg(QLatin1String(tabella))),
                 QVariantList{1});

    const QList<QPair<const char*, double>> machining = {
        {"v4", 6},      {"v5", 4},       {"v6", 2},    {"v7", 56},    {"v9", 3.6},
        {"v10", 12.24}, {"v11", 4},      {"v12", 3.5}, {"v13", 0.5},  {"v14", 13},
        {"v16", 60},    {"v17", 141.24}, {"v20", 5},   {"v21", 3},    {"v22", 2},
        {"v23", 28},    {"v26", 3},      {"v27", 5.1}, {"v28", 3},    {"v29", 2.8},
        {"v30", 0.2},   {"v31", 5.2},    {"v33", 30},  {"v34", 68.3}, {"v35", 209.54}};
    for (const auto& [colonna, atteso] : machining)
        QVERIFY2(qFuzzyCompare(v(lav, colonna), atteso), colonna);

    QCOMPARE(v(mat, "v1"), 6.0);
    QCOMPARE(v(mat, "v7"), 5.0);
    QCOMPARE(v(mat, "p1"), 2.0);
    QCOMPARE(v(mat, "p2"), 1.0);
    QCOMPARE(v(mat, "p3"), 2.0);
    QCOMPARE(v(mat, "v13"), 650.0);
    QCOMPARE(v(mat, "v14"), 4.0);
    QCOMPARE(v(mat, "v15"), 60.0); // four ejectors at 15
    QCOMPARE(v(mat, "v16"), 120.0);
    QCOMPARE(v(mat, "v17"), 300.0);

    QCOMPARE(v(cos, "v1"), 10.0);
    QCOMPARE(v(cos, "v2"), 350.0); // ten hours at 35
    const double totaleStampo = (v(mat, "v19") + v(lav, "v35")) + v(cos, "v2");
    const double carrelli = (5 * totaleStampo) / 100;
    const double aggiuntivi = (10 * totaleStampo) / 100;
    QCOMPARE(v(cos, "v5"), Numeri::leggi(n(carrelli + aggiuntivi)).value());

    // The eleven amounts, from the sheets' totals as they were shown.
    const auto mostrato = [&](double x) { return Numeri::leggi(n(x)).value(); };
    const QList<QPair<const char*, double>> quote = {
        {"v1", v(lav, "v35")},
        {"v2", v(cos, "v2")},
        {"v3", mostrato(v(mat, "v2") + v(mat, "v8"))},
        {"v4", mostrato(v(mat, "v5") + v(mat, "v11"))},
        {"v5", mostrato(v(mat, "v15") + v(mat, "v17"))},
        {"v6", v(mat, "v13")},
        {"v7", mostrato(carrelli)},
        {"v8", v(mat, "v16")},
        {"v10", mostrato(aggiuntivi)},
    };
    for (const auto& [colonna, atteso] : quote)
        QVERIFY2(v(tot, colonna) == atteso,
                 qPrintable(QStringLiteral("%1: %2 invece di %3")
                                .arg(QLatin1String(colonna), n(v(tot, colonna)), n(atteso))));
    double somma = 0;
    for (const char* c : {"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8"})
        somma = mostrato(somma + v(tot, c));
    QCOMPARE(v(tot, "v9"), somma);
    QCOMPARE(v(tot, "v11"), mostrato(v(tot, "v9") + v(tot, "v10")));
}

QTEST_MAIN(TestPreventivo)
#include "test_preventivo.moc"
