// The whole quote of one model, through the real windows, from the register to the stored
// summary: a new model, the machining sheet with its CAD acquisitions, the materials, the
// additional costs and the quote. Then every stored row is checked against the others. And a
// quote never takes the totals that a sheet confirmed for another model.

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

#include <QApplication>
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

// The program's windows on one register with two models, 1 "Coperchio" and 2 "Base", and
// the rates every calculation needs.
struct DueModelli {
    DueModelli() {
        QVERIFY(db.archivio().salvaParametri(Parametri::predefiniti()).ok());
        QVERIFY(db.archivio().salvaModello(Modello{1, QStringLiteral("Coperchio")}).ok());
        QVERIFY(db.archivio().salvaModello(Modello{2, QStringLiteral("Base")}).ok());
        finestre.lavorazioni = [this](QWidget* p) -> QWidget* {
            lavorazioni = new frmLavorazioni(db.archivio(), stato, messaggi, cad, parametri, p);
            lavorazioni->carica();
            return lavorazioni;
        };
        finestre.materiali = [this](QWidget* p) -> QWidget* {
            materiali = new frmMateriali(db.archivio(), stato, messaggi, parametri, p);
            materiali->carica();
            return materiali;
        };
        finestre.costi = [this](QWidget* p) -> QWidget* {
            costi = new frmCosti(db.archivio(), stato, messaggi, parametri, p);
            costi->carica();
            return costi;
        };
        finestre.calcolo = [this](QWidget* p) -> QWidget* {
            calcolo = new frmCalcolo(db.archivio(), stato, messaggi, p);
            calcolo->carica();
            return calcolo;
        };
        principale = std::make_unique<frmMain>(db.archivio(), stato, messaggi, finestre);
        principale->show();
    }
    // The model chosen in the code list, as the estimator chooses it.
    void scegli(qint32 codice) {
        auto* codici = principale->findChild<QComboBox*>(QStringLiteral("cboCodice"));
        const int i = codici->findText(QString::number(codice));
        QVERIFY(i >= 0);
        codici->setCurrentIndex(i);
        emit codici->activated(i);
        QCOMPARE(stato.CodiceModello, codice);
    }
    // Opens a sheet from the main window, types into it and confirms it: it closes.
    void conferma(const char* pulsante, const QList<QPair<const char*, const char*>>& testi) {
        premi(principale.get(), pulsante);
        QWidget* foglio = nullptr;
        for (QWidget* f : {static_cast<QWidget*>(lavorazioni), static_cast<QWidget*>(materiali),
                           static_cast<QWidget*>(costi)})
            if (f && f->isVisible())
                foglio = f;
        QVERIFY(foglio);
        QPointer<QWidget> aperto(foglio);
        scrivi(foglio, testi);
        premi(foglio, "Command8");
        QTRY_VERIFY2(aperto.isNull(), qPrintable(messaggi.testi().join(QLatin1Char('|'))));
        QCOMPARE(messaggi.prendi(), QStringList{});
    }
    // Every stored summary: its code, the machining cost and the two totals.
    QVariantList riepiloghi() { return db.sql(QStringLiteral("SELECT codice, v1, v9, v11 FROM Totali")); }

    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    FintaAutomazione cad;
    FintaAperturaParametri parametri;
    QPointer<frmLavorazioni> lavorazioni;
    QPointer<frmMateriali> materiali;
    QPointer<frmCosti> costi;
    QPointer<frmCalcolo> calcolo;
    FinestreMain finestre;
    std::unique_ptr<frmMain> principale;
};

// What each sheet's confirm types: enough for a total that is not 0.
const QList<QPair<const char*, const char*>> Lavorazione = {{"txt32", "3"}};
const QList<QPair<const char*, const char*>> Materiale = {{"txt16", "120"}, {"txt17", "300"}};
const QList<QPair<const char*, const char*>> Aggiuntivo = {{"txt1", "10"}, {"txt3", "5"}, {"txt4", "10"}};

} // namespace

class TestPreventivo : public QObject {
    Q_OBJECT

private slots:
    void preventivoCompleto_data();
    void preventivoCompleto();
    void riepilogoDiUnAltroModello_data();
    void riepilogoDiUnAltroModello();
    void costiSuTotaliDiUnAltroModello();
    void dopoNuovo();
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

void TestPreventivo::riepilogoDiUnAltroModello_data() {
    QTest::addColumn<QString>("perIlPrimo");   // the sheet confirmed for model 1
    QTest::addColumn<QString>("perIlSecondo"); // the sheet then confirmed for model 2
    QTest::addColumn<QString>("atteso");
    QTest::newRow("lavorazione")
        << "Command1"
        << "Command2"
        << "Il costo di lavorazione è del modello 1: aprire «1) Calcolo costi di lavorazione» per il "
           "modello 2 e confermare !";
    QTest::newRow("materiali")
        << "Command2"
        << "Command1"
        << "Il costo dei materiali è del modello 1: aprire «2) Calcolo costo dei materiali» per il "
           "modello 2 e confermare !";
    QTest::newRow("aggiuntivi")
        << "Command3"
        << "Command2"
        << "I costi aggiuntivi sono del modello 1: aprire «3) Calcolo costi aggiuntivi» per il modello "
           "2 e confermare !";
}

// A sheet confirmed for model 1, then model 2 chosen and another of its sheets confirmed (which
// enables "Aggiorna"): the summary of model 2 takes nothing of model 1's sheet and says which
// sheet to confirm; once that sheet is confirmed for model 2, "Aggiorna" fills it in.
void TestPreventivo::riepilogoDiUnAltroModello() {
    QFETCH(QString, perIlPrimo);
    QFETCH(QString, perIlSecondo);
    QFETCH(QString, atteso);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    DueModelli p;
    const QHash<QString, QList<QPair<const char*, const char*>>> testi = {
        {"Command1", Lavorazione}, {"Command2", Materiale}, {"Command3", Aggiuntivo}};
    p.scegli(1);
    p.conferma(qPrintable(perIlPrimo), testi[perIlPrimo]);
    p.scegli(2);
    p.conferma(qPrintable(perIlSecondo), testi[perIlSecondo]);

    premi(p.principale.get(), "Command4");
    QVERIFY(p.calcolo);
    p.messaggi.permettiAvvisi(true);
    premi(p.calcolo, "cmdAggiorna");
    QCOMPARE(p.messaggi.prendi(), QStringList{atteso});
    for (int n = 1; n <= 11; ++n)
        QCOMPARE(testo(p.calcolo, qPrintable(QStringLiteral("txt%1").arg(n))), QString());
    QVERIFY(p.calcolo->isVisible());
    QCOMPARE(p.riepiloghi(), QVariantList{});

    // The sheet confirmed for model 2, as the message says: the summary takes it.
    p.calcolo->close();
    QTRY_VERIFY(p.calcolo.isNull());
    p.conferma(qPrintable(perIlPrimo), testi[perIlPrimo]);
    premi(p.principale.get(), "Command4");
    premi(p.calcolo, "cmdAggiorna");
    QCOMPARE(p.messaggi.prendi(), QStringList{});
    QVERIFY(testo(p.calcolo, "txt11") != QStringLiteral("0"));
    premi(p.calcolo, "Command8");
    QTRY_VERIFY(p.calcolo.isNull());
    QCOMPARE(p.riepiloghi().value(0).toInt(), 2);
}

// The additional-costs sheet works its surcharges out on the machining and materials totals: on
// another model's it computes nothing and stores nothing, "Calcola" and "&Conferma" alike.
void TestPreventivo::costiSuTotaliDiUnAltroModello() {
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    DueModelli p;
    p.scegli(1);
    p.conferma("Command1", Lavorazione);
    p.scegli(2);
    p.conferma("Command2", Materiale);

    premi(p.principale.get(), "Command3");
    QVERIFY(p.costi);
    scrivi(p.costi, Aggiuntivo);
    p.messaggi.permettiAvvisi(true);
    const QString atteso =
        QStringLiteral("Il costo di lavorazione è del modello 1: aprire «1) Calcolo costi di "
                       "lavorazione» per il modello 2 e confermare !");
    premi(p.costi, "cmdCalcola");
    QCOMPARE(p.messaggi.prendi(), QStringList{atteso});
    QCOMPARE(testo(p.costi, "txt2"), QStringLiteral("0"));
    QCOMPARE(testo(p.costi, "txt5"), QStringLiteral("0"));
    QCOMPARE(p.stato.CostoAggiuntivi, 0.0);
    premi(p.costi, "Command8");
    QCOMPARE(p.messaggi.prendi(), QStringList{atteso});
    QVERIFY(p.costi->isVisible());
    QCOMPARE(p.db.sql(QStringLiteral("SELECT COUNT(*) FROM Costi")), QVariantList{0});
    QCOMPARE(p.stato.CostoAggiuntivi, 0.0);

    // With this model's machining total it prices this model.
    p.costi->close();
    QTRY_VERIFY(p.costi.isNull());
    p.conferma("Command1", {{"txt32", "1"}});
    p.conferma("Command3", Aggiuntivo);
    QCOMPARE(p.db.sql(QStringLiteral("SELECT codice FROM Costi")), QVariantList{2});
    QVERIFY(p.stato.CostoAggiuntivi > 0);
}

// "&Nuovo" sets the machining total to 0: that 0 is no model's. The materials total it keeps is
// still the previous model's, and the additional costs are not worked out on it.
void TestPreventivo::dopoNuovo() {
    DueModelli p;
    p.scegli(1);
    p.conferma("Command1", Lavorazione);
    p.conferma("Command2", Materiale);
    premi(p.principale.get(), "cmdNuovo");
    p.messaggi.permettiAvvisi(true);
    premi(p.principale.get(), "Command3");
    QVERIFY(p.costi);
    scrivi(p.costi, Aggiuntivo);
    premi(p.costi, "cmdCalcola");
    QCOMPARE(p.messaggi.prendi(),
             QStringList{"Il costo dei materiali è del modello 1: aprire «2) Calcolo costo dei materiali» "
                         "senza un modello scelto e confermare !"});
    p.costi->close();
    QTRY_VERIFY(p.costi.isNull());
    p.conferma("Command2", Materiale);
    p.conferma("Command3", Aggiuntivo);
    QVERIFY(p.stato.CostoAggiuntivi > 0);
}

QTEST_MAIN(TestPreventivo)
#include "test_preventivo.moc"
