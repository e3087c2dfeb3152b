// The additional-costs sheet as the estimator uses it: its layout, the load of the stored row,
// "Calcola", "&Parametri", "&Conferma" and "&Annulla", the row in Costi and what reaches the
// quote, and how a failure is told.

#include "sheets/frmcosti.h"
#include "tests/support/locali.h"

#include "core/statopreventivo.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintaaperturaparametri.h"
#include "tests/support/fintimessaggi.h"
#include "ui/aspetto.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace offertix;

namespace {

// The index here is the field number less one, and scrivi, testi and the expected lists rely on
// this order. It also matches the columns, txt1 to v1 up to txt5 to v5.
const QStringList Campi5 = {"txt1", "txt2", "txt3", "txt4", "txt5"};

// Published values from before the test, so that an untouched member shows.
constexpr double ProgettazionePrima = 123;
// Negative and different from each other, so neither can be mistaken for a surcharge these cases
// calculate nor for its neighbour.
constexpr double CarrelliPrima = -7;
constexpr double AggiuntiviPrima = -8;

} // namespace

// Each case gets a new archive, quote state and pair of fakes from init, opens the real sheet on
// them with apri, fills the fields with scrivi and clicks a button. It then checks three places
// apart: the field texts, the published members of the state and the row in Costi. Keeping them
// apart matters because "Calcola" publishes only the two surcharges, while "&Conferma" also stores
// the row, publishes the design cost and sets TotaliValidi.
class TestFrmCosti : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row as well as each plain case, so no row
    // sees the state, the stored rows or the locale left by the one before.
    void init();
    void cleanup();

    void aspetto_data();
    void aspetto();
    void colori();
    void pulsanti();
    void caricaSenzaRiga();
    void caricaRigaSalvata();
    void calcolaEsempio_data();
    void calcolaEsempio();
    void invioPremeCalcola();
    void escNonChiude();
    void calcolaPoiChiudi_data();
    void calcolaPoiChiudi();
    void confermaCodice_data();
    void confermaCodice();
    void confermaDueVolteUnaRiga();
    void modelloEliminatoPrimaDiAprire();
    void campoVuotoConfermaECalcola();
    void parametriRicalcola();
    void parametriAnnullati();
    void errore_data();
    void errore();
    void confermaConErrore_data();
    void confermaConErrore();
    void salvataggioFallito();
    void chiusaSiElimina_data();
    void chiusaSiElimina();

private:
    std::unique_ptr<frmCosti> apri();
    QLineEdit* campo(QWidget* w, const char* nome);
    QPushButton* pulsante(QWidget* w, const char* nome);
    void scrivi(QWidget* w, const QStringList& testi);
    QStringList testi(QWidget* w);
    // Takes an optional so that a case can store a parameter row in which p21 is empty, which the
    // sheet reports differently from having no row at all.
    void salvaP21(std::optional<double> p21);
    QVariant colonna(const char* nome, qint32 codice);

    // The sheet is built on references to these four objects, so they must outlive every window a
    // case opens. The windows are locals of the cases and are gone before cleanup runs.
    std::unique_ptr<ArchivioTemporaneo> m_db;
    std::unique_ptr<StatoPreventivo> m_stato;
    std::unique_ptr<FintiMessaggi> m_messaggi;
    std::unique_ptr<FintaAperturaParametri> m_parametri;
};

void TestFrmCosti::init() {
    m_db = std::make_unique<ArchivioTemporaneo>();
    // The current codes these cases use are models' codes, as the main window only offers stored
    // models: a store under a code whose model is gone is refused.
    m_db->sql(QStringLiteral("WITH RECURSIVE n(c) AS (SELECT -20 UNION ALL SELECT c + 1 FROM n WHERE c < 100) "
                             "INSERT INTO Modello (codice, descr) SELECT c, 'Modello ' || c FROM n WHERE c <> 0"));
    m_stato = std::make_unique<StatoPreventivo>();
    // With 35 an hour and 10 hours the design cost is 350, so the base of both percentages is 1000
    // + 650 + 350 = 2000. Then 5% gives 100, 10% gives 200 and txt5 shows 300, the figures most
    // cases below expect.
    m_stato->CostoTotMateriali = 1000;
    m_stato->CostoLavorazione = 650;
    m_stato->CostoProgettazione = ProgettazionePrima;
    m_stato->CostoCarrelli = CarrelliPrima;
    m_stato->CostoAggiuntivi = AggiuntiviPrima;
    // Starts false so that a true can only come from the sheet, which sets it on a successful
    // confirm and not on a plain calculation.
    m_stato->TotaliValidi = false;
    m_messaggi = std::make_unique<FintiMessaggi>();
    // Warnings are off by default, and a case turns them on just before the click that should
    // raise one.
    m_messaggi->permettiAvvisi(false);
    m_parametri = std::make_unique<FintaAperturaParametri>();
    salvaP21(35);
}

void TestFrmCosti::cleanup() {
    // The default locale is global to the process and some cases switch it to Italian. Without
    // this reset a later case would read and write decimals with a comma, and an expected text
    // such as "307.5" would no longer match.
    QLocale::setDefault(QLocale::c());
    m_parametri.reset();
    m_messaggi.reset();
    m_stato.reset();
    m_db.reset();
}

// Loads before showing, and hands the window to the caller. Closing it only hides it, because the
// unique_ptr still owns it; several cases read its fields after the close and depend on that.
std::unique_ptr<frmCosti> TestFrmCosti::apri() {
    auto w = std::make_unique<frmCosti>(m_db->archivio(), *m_stato, *m_messaggi, *m_parametri);
    w->carica();
    w->show();
    return w;
}

// A missing field ends the whole program through qFatal. QVERIFY can't be used here, since it
// returns without a value and this function must return a pointer. The search goes through all
// descendants, so fields inside the frames are found too.
QLineEdit* TestFrmCosti::campo(QWidget* w, const char* nome) {
    auto* c = w->findChild<QLineEdit*>(QString::fromLatin1(nome));
    if (!c)
        qFatal("campo %s assente", nome);
    return c;
}

QPushButton* TestFrmCosti::pulsante(QWidget* w, const char* nome) {
    auto* p = w->findChild<QPushButton*>(QString::fromLatin1(nome));
    if (!p)
        qFatal("pulsante %s assente", nome);
    return p;
}

// Sets the texts from txt1 onwards. A shorter list leaves the remaining fields alone; a list of
// more than five would run past the end of Campi5.
void TestFrmCosti::scrivi(QWidget* w, const QStringList& t) {
    for (int i = 0; i < t.size(); ++i)
        campo(w, qPrintable(Campi5[i]))->setText(t[i]);
}

QStringList TestFrmCosti::testi(QWidget* w) {
    QStringList t;
    for (const QString& n : Campi5)
        t << campo(w, qPrintable(n))->text();
    return t;
}

// Saves a new RigaParametri in which only p21 is given, at index 20 because the array counts from
// zero. A failed QVERIFY here leaves only this helper: the case is marked as failed but its
// calling code goes on.
void TestFrmCosti::salvaP21(std::optional<double> p21) {
    RigaParametri r;
    r.p[20] = p21;
    QVERIFY(m_db->archivio().salvaParametri(r).ok());
}

// The column name is put into the SQL text because a placeholder can stand for a value but not for
// an identifier; the code is bound as usual.
QVariant TestFrmCosti::colonna(const char* nome, qint32 codice) {
    return m_db
        ->sql(QStringLiteral("SELECT %1 FROM Costi WHERE codice = ?").arg(QLatin1String(nome)), {codice})
        .value(0);
}

// One row for each control: its name, its parent's name, its text and its place in twips.
// Positions are relative to the parent, which is why Label1 and Label4 share the same numbers
// while sitting in different frames.
void TestFrmCosti::aspetto_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("genitore");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QRect>("twips"); // left, top, width, height
    const auto r = [](int l, int t, int w, int h) { return QRect(l, t, w, h); };
    QTest::newRow("Frame9") << "Frame9"
                            << "frmCosti"
                            << "Progettazione" << r(240, 240, 4215, 1695);
    QTest::newRow("Label1") << "Label1"
                            << "Frame9"
                            << "Tempo (ore)" << r(120, 360, 1455, 255);
    // The text fields are expected empty, since the case builds the sheet without calling carica,
    // which is what writes the "0" texts.
    QTest::newRow("txt1") << "txt1"
                          << "Frame9"
                          << "" << r(1560, 360, 1695, 285);
    QTest::newRow("Label2") << "Label2"
                            << "Frame9"
                            << "Costo progettazione" << r(120, 1080, 1455, 255);
    QTest::newRow("txt2") << "txt2"
                          << "Frame9"
                          << "" << r(1560, 1080, 1695, 285);
    QTest::newRow("Label3") << "Label3"
                            << "Frame9"
                            << "€" << r(3360, 1080, 615, 255);
    QTest::newRow("Frame1") << "Frame1"
                            << "frmCosti"
                            << "Costi aggiuntivi" << r(240, 2280, 4215, 1695);
    QTest::newRow("Label4") << "Label4"
                            << "Frame1"
                            << "Carrelli %" << r(120, 360, 1455, 255);
    QTest::newRow("txt3") << "txt3"
                          << "Frame1"
                          << "" << r(1560, 360, 1695, 285);
    QTest::newRow("Label5") << "Label5"
                            << "Frame1"
                            << "Costi aggiuntivi %" << r(120, 1080, 1455, 255);
    QTest::newRow("txt4") << "txt4"
                          << "Frame1"
                          << "" << r(1560, 1080, 1695, 285);
    QTest::newRow("Label6") << "Label6"
                            << "frmCosti"
                            << "Costi aggiuntivi totali" << r(360, 4440, 1695, 255);
    QTest::newRow("txt5") << "txt5"
                          << "frmCosti"
                          << "" << r(2040, 4440, 1695, 285);
    QTest::newRow("Label7") << "Label7"
                            << "frmCosti"
                            << "€" << r(3840, 4440, 615, 255);
    QTest::newRow("cmdCalcola") << "cmdCalcola"
                                << "frmCosti"
                                << "Calcola" << r(4920, 360, 1455, 735);
    QTest::newRow("cmdParametri") << "cmdParametri"
                                  << "frmCosti"
                                  << "&Parametri" << r(4920, 1320, 1455, 495);
    QTest::newRow("Command8") << "Command8"
                              << "frmCosti"
                              << "&Conferma" << r(4920, 3360, 1455, 855);
    QTest::newRow("Command9") << "Command9"
                              << "frmCosti"
                              << "&Annulla" << r(4920, 4440, 1455, 495);
}

void TestFrmCosti::aspetto() {
    QFETCH(QString, nome);
    QFETCH(QString, genitore);
    QFETCH(QString, testo);
    QFETCH(QRect, twips);
    // Built, not loaded: the fields hold their designed (empty) text.
    frmCosti w(m_db->archivio(), *m_stato, *m_messaggi, *m_parametri);
    // The checks on the window itself don't depend on the row and simply run again for each one.
    QCOMPARE(w.objectName(), QStringLiteral("frmCosti"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Costi aggiuntivi"));
    QVERIFY(w.isWindow());
    QVERIFY(!w.parentWidget());
    QCOMPARE(w.size(), Aspetto::dimensione(6600, 5205));
    // Equal minimum and maximum sizes mean that the user can't resize the window, so the fixed
    // positions of the controls stay valid.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));

    auto* c = w.findChild<QWidget*>(nome);
    QVERIFY(c);
    // The parent is checked before the geometry because the geometry is only meaningful relative
    // to it: the right numbers under the wrong frame would put the control elsewhere on screen.
    QCOMPARE(c->parentWidget()->objectName(), genitore);
    QCOMPARE(c->geometry(), Aspetto::rettangolo(twips.x(), twips.y(), twips.width(), twips.height()));
    // The kind of control decides where its text is read from. A button's text keeps its "&", so
    // the expected texts include the mnemonic. A control of another kind ends in QFAIL, so that a
    // new row can't pass without its text being compared.
    if (auto* l = qobject_cast<QLabel*>(c)) {
        QCOMPARE(l->text(), testo);
        if (testo == QStringLiteral("€"))
            QCOMPARE(l->font().pointSizeF(), 9.75);
    } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
        QCOMPARE(e->text(), testo);
        QVERIFY(!e->isReadOnly());
        // alignment() also carries the vertical flag, so it is masked before the comparison with
        // the horizontal one.
        QCOMPARE(e->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    } else if (auto* p = qobject_cast<QPushButton*>(c)) {
        QCOMPARE(p->text(), testo);
    } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
        QCOMPARE(g->title(), testo);
    } else {
        QFAIL("tipo di controllo inatteso");
    }
}

void TestFrmCosti::colori() {
    frmCosti w(m_db->archivio(), *m_stato, *m_messaggi, *m_parametri);
    // Grey with red text marks the two calculated fields. They are not read-only, as the layout
    // case checks, so the colours and the tooltip are what sets them apart.
    for (const char* risultato : {"txt2", "txt5"}) {
        QCOMPARE(campo(&w, risultato)->palette().color(QPalette::Base), Aspetto::Grigio);
        QCOMPARE(campo(&w, risultato)->palette().color(QPalette::Text), Aspetto::Rosso);
    }
    // This field has a white of its own, while txt1 and txt3 are compared with the window's
    // palette and follow whatever the theme gives.
    QCOMPARE(campo(&w, "txt4")->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(campo(&w, "txt4")->palette().color(QPalette::Text), w.palette().color(QPalette::Text));
    for (const char* ingresso : {"txt1", "txt3"}) {
        QCOMPARE(campo(&w, ingresso)->palette().color(QPalette::Base), w.palette().color(QPalette::Base));
        QCOMPARE(campo(&w, ingresso)->palette().color(QPalette::Text), w.palette().color(QPalette::Text));
    }
    QCOMPARE(
        campo(&w, "txt3")->toolTip(),
        QStringLiteral("Indicare una percentuale di influenza dei carrelli sul costo totale dello stampo"));
    QCOMPARE(campo(&w, "txt4")->toolTip(),
             QStringLiteral(
                 "Indicare una percentuale di influenza dei costi aggiuntivi sul costo totale dello stampo"));
    QVERIFY(campo(&w, "txt1")->toolTip().isEmpty());
    // The grey results say what fills them.
    for (const char* risultato : {"txt2", "txt5"})
        QVERIFY(campo(&w, risultato)->toolTip().startsWith(QStringLiteral("Calcolato da «Calcola»")));
}

void TestFrmCosti::pulsanti() {
    frmCosti w(m_db->archivio(), *m_stato, *m_messaggi, *m_parametri);
    QVERIFY(pulsante(&w, "cmdCalcola")->isDefault());
    // In a Qt dialog an autoDefault button that has the focus takes over the Enter key. With it
    // off on these three, Enter in a field keeps going to "Calcola".
    for (const char* altro : {"cmdParametri", "Command8", "Command9"}) {
        QVERIFY(!pulsante(&w, altro)->isDefault());
        QVERIFY(!pulsante(&w, altro)->autoDefault());
    }
    // "&Conferma" stands out, taller than "&Annulla" and "&Parametri".
    QVERIFY(pulsante(&w, "Command8")->height() > pulsante(&w, "Command9")->height());
    // Campi5 lists five names. A sixth field added to the sheet would escape testi and scrivi, and
    // this count makes that show.
    QCOMPARE(w.findChildren<QLineEdit*>().size(), 5);
}

void TestFrmCosti::caricaSenzaRiga() {
    // A row of another model is not this model's.
    QVERIFY(m_db->archivio().salvaRiga(Foglio::Costi, 9, {{"v1", 1.0}, {"v2", 2.0}}).ok());
    m_stato->CodiceModello = 4;
    // A copy and not a reference, so that it keeps the values from before the load for the
    // comparisons below.
    const StatoPreventivo prima = *m_stato;
    auto w = apri();
    QCOMPARE(testi(w.get()), QStringList({"0", "0", "0", "0", "0"}));
    // The load neither calculates nor publishes.
    QCOMPARE(m_stato->CostoCarrelli, prima.CostoCarrelli);
    QCOMPARE(m_stato->CostoAggiuntivi, prima.CostoAggiuntivi);
    QCOMPARE(m_stato->CostoProgettazione, prima.CostoProgettazione);
    QCOMPARE(m_stato->TotaliValidi, prima.TotaliValidi);
    // Still only the row of model 9: opening the sheet for a model without a row doesn't create
    // one.
    QCOMPARE(m_db->righe("Costi"), 1);
}

void TestFrmCosti::caricaRigaSalvata() {
    QLocale::setDefault(italiano());
    QVERIFY(m_db->archivio()
                .salvaRiga(Foglio::Costi, 5,
                           {{"v1", 10.0}, {"v2", 350.0}, {"v3", 2.5}, {"v4", 10.0}, {"v5", 250.0}})
                .ok());
    // Since then the rate and the published totals have changed.
    salvaP21(40);
    // If the load recalculated, txt2 would show 10 × 40 = 400 instead of the stored 350. The
    // changed rate and total make the two outcomes differ.
    m_stato->CostoTotMateriali = 2000;
    m_stato->CodiceModello = 5;
    auto w = apri();
    QCOMPARE(testi(w.get()), QStringList({"10", "350", "2,5", "10", "250"}));
    QCOMPARE(m_stato->CostoCarrelli, CarrelliPrima);
    QCOMPARE(m_stato->CostoAggiuntivi, AggiuntiviPrima);

    // "Calcola" then replaces the stored results: T = 2000 + 650 + 400.
    pulsante(w.get(), "cmdCalcola")->click();
    QCOMPARE(testi(w.get()), QStringList({"10", "400", "2,5", "10", "381,25"}));
    // T is 3050, so 2.5% gives 76.25 and 10% gives 305, together the 381.25 that txt5 shows with
    // an Italian comma. The published members are plain doubles and don't depend on the locale.
    QCOMPARE(m_stato->CostoCarrelli, 76.25);
    QCOMPARE(m_stato->CostoAggiuntivi, 305.0);
    // The screen now says 400 but the row still holds 350, because a calculation doesn't write to
    // the archive.
    QCOMPARE(colonna("v2", 5).toDouble(), 350.0);
}

// Each row pairs a locale with a text written in its own decimal style. Both ways of writing two
// and a half must give the same numbers: 2.5% of 2000 is 50, plus the fixed 200 is 250.
void TestFrmCosti::calcolaEsempio_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("txt3");
    QTest::addColumn<QString>("txt5");
    QTest::addColumn<double>("carrelli");
    QTest::newRow("5%") << QLocale::c() << "5"
                        << "300" << 100.0;
    QTest::newRow("2,5% virgola") << italiano() << "2,5"
                                  << "250" << 50.0;
    QTest::newRow("2.5% punto") << QLocale::c() << "2.5"
                                << "250" << 50.0;
}

void TestFrmCosti::calcolaEsempio() {
    QFETCH(QLocale, locale);
    QFETCH(QString, txt3);
    QFETCH(QString, txt5);
    QFETCH(double, carrelli);
    QLocale::setDefault(locale);
    m_stato->CodiceModello = 3;
    auto w = apri();
    scrivi(w.get(), {"10", "0", txt3, "10", "0"});
    pulsante(w.get(), "cmdCalcola")->click();
    // The typed fields must come back exactly as written, "2,5" included; only txt2 and txt5 are
    // replaced.
    QCOMPARE(testi(w.get()), QStringList({"10", "350", txt3, "10", txt5}));
    QCOMPARE(m_stato->CostoCarrelli, carrelli);
    QCOMPARE(m_stato->CostoAggiuntivi, 200.0);
    // Only the confirm publishes the design cost and stores.
    QCOMPARE(m_stato->CostoProgettazione, ProgettazionePrima);
    QCOMPARE(m_stato->TotaliValidi, false);
    QCOMPARE(m_db->righe("Costi"), 0);
    QVERIFY(w->isVisible());
}

void TestFrmCosti::invioPremeCalcola() {
    auto w = apri();
    scrivi(w.get(), {"10", "0", "5", "10", "0"});
    // The key is sent to a field and not to the button, so the case passes only if the dialog
    // forwards Enter to its default button.
    QTest::keyClick(campo(w.get(), "txt4"), Qt::Key_Return);
    QCOMPARE(campo(w.get(), "txt2")->text(), QStringLiteral("350"));
    QCOMPARE(campo(w.get(), "txt5")->text(), QStringLiteral("300"));
    QVERIFY(w->isVisible());
}

void TestFrmCosti::escNonChiude() {
    auto w = apri();
    scrivi(w.get(), {"10", "0", "5", "10", "0"});
    // Qt dialogs normally close on Escape, which here would throw away what was typed. The sheet
    // must stay open with its texts.
    QTest::keyClick(campo(w.get(), "txt3"), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QCOMPARE(campo(w.get(), "txt1")->text(), QStringLiteral("10"));
}

void TestFrmCosti::calcolaPoiChiudi_data() {
    QTest::addColumn<bool>("annulla"); // else the close box
    QTest::newRow("&Annulla") << true;
    QTest::newRow("chiusura") << false;
}

void TestFrmCosti::calcolaPoiChiudi() {
    QFETCH(bool, annulla);
    QVERIFY(m_db->archivio()
                .salvaRiga(Foglio::Costi, 5,
                           {{"v1", 10.0}, {"v2", 350.0}, {"v3", 5.0}, {"v4", 10.0}, {"v5", 300.0}})
                .ok());
    m_stato->CodiceModello = 5;
    auto w = apri();
    // Different from the stored row in txt1 and txt3, so that an unwanted save on closing would
    // change v1, v2, v3 and v5.
    scrivi(w.get(), {"20", "350", "10", "10", "300"});
    pulsante(w.get(), "cmdCalcola")->click();
    // Makes sure the calculation really ran, 20 × 35 = 700; otherwise the unchanged row checked
    // below would prove nothing.
    QCOMPARE(campo(w.get(), "txt2")->text(), QStringLiteral("700"));
    if (annulla)
        pulsante(w.get(), "Command9")->click();
    else
        QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    // The row is as stored, the design cost as published before ...
    QCOMPARE(m_db->righe("Costi"), 1);
    QCOMPARE(colonna("v1", 5).toDouble(), 10.0);
    QCOMPARE(colonna("v2", 5).toDouble(), 350.0);
    QCOMPARE(colonna("v3", 5).toDouble(), 5.0);
    QCOMPARE(colonna("v5", 5).toDouble(), 300.0);
    QCOMPARE(m_stato->CostoProgettazione, ProgettazionePrima);
    QCOMPARE(m_stato->TotaliValidi, false);
    // ... and the surcharges keep what the calculation published: T = 1000 + 650 + 700.
    QCOMPARE(m_stato->CostoCarrelli, 235.0);
    QCOMPARE(m_stato->CostoAggiuntivi, 235.0);
}

// Only a positive code is stored. Model -3 does exist, since init inserts the codes from -20 to
// 100 without 0, so it is the sign of the code that stops the store and not a missing model.
void TestFrmCosti::confermaCodice_data() {
    QTest::addColumn<int>("codice");
    QTest::addColumn<bool>("salva");
    QTest::newRow("modello 7") << 7 << true;
    QTest::newRow("nessun modello") << 0 << false;
    QTest::newRow("codice negativo") << -3 << false;
}

void TestFrmCosti::confermaCodice() {
    QFETCH(int, codice);
    QFETCH(bool, salva);
    m_stato->CodiceModello = codice;
    auto w = apri();
    scrivi(w.get(), {"10", "0", "5", "10", "0"});
    // "&Conferma" calculates by itself: txt2 and txt5 were left at "0" and "Calcola" was never
    // pressed. The quote is published for all three codes, even where no row is written.
    pulsante(w.get(), "Command8")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(m_stato->CostoProgettazione, 350.0);
    QCOMPARE(m_stato->CostoCarrelli, 100.0);
    QCOMPARE(m_stato->CostoAggiuntivi, 200.0);
    QCOMPARE(m_stato->TotaliValidi, true);
    QCOMPARE(m_db->righe("Costi"), salva ? 1 : 0);
    if (salva) {
        QCOMPARE(m_db->sql("SELECT codice FROM Costi").value(0).toInt(), codice);
        QCOMPARE(colonna("v1", codice).toDouble(), 10.0);
        QCOMPARE(colonna("v2", codice).toDouble(), 350.0);
        QCOMPARE(colonna("v3", codice).toDouble(), 5.0);
        QCOMPARE(colonna("v4", codice).toDouble(), 10.0);
        QCOMPARE(colonna("v5", codice).toDouble(), 300.0);
    }
    // Reopened (after a restart, too), it shows what was stored, or "0" everywhere.
    w.reset();
    m_db->riapri();
    auto di_nuovo = apri();
    QCOMPARE(testi(di_nuovo.get()),
             salva ? QStringList({"10", "350", "5", "10", "300"}) : QStringList({"0", "0", "0", "0", "0"}));
}

void TestFrmCosti::confermaDueVolteUnaRiga() {
    m_stato->CodiceModello = 2;
    // The second pass opens on the row saved by the first and confirms over it. The row must be
    // replaced and not added to: 4 × 35 = 140 takes the place of 350.
    for (const char* ore : {"10", "4"}) {
        auto w = apri();
        scrivi(w.get(), {ore, "0", "5", "10", "0"});
        pulsante(w.get(), "Command8")->click();
        QVERIFY(!w->isVisible());
    }
    QCOMPARE(m_db->righe("Costi"), 1);
    QCOMPARE(colonna("v1", 2).toDouble(), 4.0);
    QCOMPARE(colonna("v2", 2).toDouble(), 140.0);
    QCOMPARE(m_stato->CostoProgettazione, 140.0);
}

void TestFrmCosti::modelloEliminatoPrimaDiAprire() {
    // Another program deleted the current model before this sheet was opened: the confirm
    // stores nothing, so no row waits under the code for the next model that takes it.
    m_stato->CodiceModello = 7;
    m_db->sql(QStringLiteral("DELETE FROM Modello WHERE codice = 7"));
    auto w = apri();
    scrivi(w.get(), {"10", "0", "5", "10", "0"});
    m_messaggi->permettiAvvisi(true);
    pulsante(w.get(), "Command8")->click();
    // Comparing the whole list also proves that the refusal is told once, with no second message.
    QCOMPARE(m_messaggi->prendi(),
             QStringList{"Il modello 7 è stato eliminato da un altro utente: i dati non sono stati salvati !"});
    QVERIFY(w->isVisible());
    QCOMPARE(m_db->righe("Costi"), 0);
    // The results are filled in although the store was refused, so the calculation comes before
    // the save and its texts are not taken back.
    QCOMPARE(testi(w.get()), QStringList({"10", "350", "5", "10", "300"}));
}

void TestFrmCosti::campoVuotoConfermaECalcola() {
    m_stato->CodiceModello = 6;
    auto w = apri();
    scrivi(w.get(), {"10", "0", "", "10", "0"});

    // "Calcola" alone does not fill the emptied field: it says so and stops there.
    m_messaggi->permettiAvvisi(true);
    pulsante(w.get(), "cmdCalcola")->click();
    QCOMPARE(m_messaggi->prendi(),
             QStringList({"Il campo «Carrelli %» (\"Costi aggiuntivi\") è vuoto: scrivere un numero !"}));
    // focusWidget() gives the child that last asked for the focus, even when the window is not the
    // active one, so the check doesn't depend on the window manager.
    QCOMPARE(w->focusWidget(), campo(w.get(), "txt3"));
    // The fields are worked through in order: txt2 was already written when the empty txt3 stopped
    // the calculation, so txt5 keeps its old "0". The surcharges are published only after all the
    // input has been read.
    QCOMPARE(testi(w.get()), QStringList({"10", "350", "", "10", "0"}));
    QCOMPARE(m_stato->CostoCarrelli, CarrelliPrima);
    QCOMPARE(m_stato->CostoAggiuntivi, AggiuntiviPrima);

    // "&Conferma" turns it into "0" and stores the 0.
    m_messaggi->permettiAvvisi(false);
    pulsante(w.get(), "Command8")->click();
    QVERIFY(!w->isVisible());
    // The window is closed but still owned by w, so its fields can be read.
    QCOMPARE(campo(w.get(), "txt3")->text(), QStringLiteral("0"));
    QCOMPARE(colonna("v3", 6), QVariant(0.0));
    // With 0% for the first surcharge only the 10% of 2000 remains, so the total is 200.
    QCOMPARE(colonna("v5", 6).toDouble(), 200.0);
    QCOMPARE(m_stato->CostoCarrelli, 0.0);
    QCOMPARE(m_stato->CostoAggiuntivi, 200.0);
}

void TestFrmCosti::parametriRicalcola() {
    auto w = apri();
    scrivi(w.get(), {"10", "0", "5", "10", "0"});
    // Starts empty, so the "0" expected below also proves that the callback ran while the
    // parameter sheet was open.
    QString durante;
    m_parametri->mentreAperta = [&] {
        durante = campo(w.get(), "txt2")->text();
        // Reads the stored row and changes one member, so the other parameters are saved back as
        // they were.
        RigaParametri r = *m_db->archivio().leggiParametri().valore();
        r.p[20] = 40;
        QVERIFY(m_db->archivio().salvaParametri(r).ok());
    };
    pulsante(w.get(), "cmdParametri")->click();
    QCOMPARE(m_parametri->aperture, 1);
    QCOMPARE(m_parametri->ultimoChiamante, w.get());
    // Calculated once the parameter sheet has closed, with the rate stored there.
    QCOMPARE(durante, QStringLiteral("0"));
    QCOMPARE(campo(w.get(), "txt2")->text(), QStringLiteral("400"));
    QCOMPARE(campo(w.get(), "txt5")->text(), QStringLiteral("307.5"));
    // The new rate makes the design cost 400 and T 2050: 5% is 102.5 and 10% is 205, in all 307.5.
    // With the old rate the sum would have been 300.
    QCOMPARE(m_stato->CostoCarrelli, 102.5);
    QCOMPARE(m_stato->CostoAggiuntivi, 205.0);
    QCOMPARE(m_stato->CostoProgettazione, ProgettazionePrima);
    QVERIFY(w->isVisible());
}

void TestFrmCosti::parametriAnnullati() {
    // Cancelled: nothing changed on the parameter sheet, the calculation runs all the same.
    auto w = apri();
    scrivi(w.get(), {"10", "0", "5", "10", "0"});
    // No mentreAperta is set, so the fake returns with the stored rate still at 35 and the figures
    // are those of the usual example.
    pulsante(w.get(), "cmdParametri")->click();
    QCOMPARE(m_parametri->aperture, 1);
    QCOMPARE(testi(w.get()), QStringList({"10", "350", "5", "10", "300"}));
    QCOMPARE(m_stato->CostoCarrelli, 100.0);
}

// Each row gives the one message expected, the control that gets the focus and the texts left
// behind. Those texts show how far the calculation got: txt2 is still "0" when the hours, their
// result or the rate are at fault, and already "350" when the error is in txt4.
void TestFrmCosti::errore_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("campi");
    QTest::addColumn<int>("parametri"); // 0: no row; 1: p21 empty; 2: p21 35
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<QString>("fuoco");
    QTest::addColumn<QStringList>("dopo");
    const QLocale c = QLocale::c();
    QTest::newRow("txt1 lettere")
        << c << QStringList{"dieci", "0", "5", "10", "0"} << 2
        << "Il campo «Tempo (ore)» (\"Progettazione\") non contiene un numero: \"dieci\" !"
        << "txt1" << QStringList{"dieci", "0", "5", "10", "0"};
    QTest::newRow("txt1 vuoto") << c << QStringList{"", "0", "5", "10", "0"} << 2
                                << "Il campo «Tempo (ore)» (\"Progettazione\") è vuoto: scrivere un numero !"
                                << "txt1" << QStringList{"", "0", "5", "10", "0"};
    // In Italian the dot groups thousands, so "7.8" is not a valid number and is refused instead
    // of being read as 78 or 7.8.
    QTest::newRow("txt4 punto in it")
        << italiano() << QStringList{"10", "0", "5", "7.8", "0"} << 2
        << "Il campo «Costi aggiuntivi %» (\"Costi aggiuntivi\") non contiene un numero: \"7.8\" !"
        << "txt4" << QStringList{"10", "350", "5", "7.8", "0"};
    // 1E+308 is itself a valid double, but 35 times it exceeds the largest one, about 1.8E+308.
    // The input is therefore accepted and the result refused, with the focus on the result field
    // txt2.
    QTest::newRow("costo fuori scala") << c << QStringList{"1E+308", "0", "5", "10", "0"} << 2
                                       << "Il risultato del campo «Costo progettazione» (\"Progettazione\") "
                                          "è troppo grande: controllare i valori !"
                                       << "txt2" << QStringList{"1E+308", "0", "5", "10", "0"};
    QTest::newRow("senza parametri") << c << QStringList{"10", "0", "5", "10", "0"} << 0
                                     << "Parametri non impostati: aprire «Parametri» e confermare !"
                                     << "cmdParametri" << QStringList{"10", "0", "5", "10", "0"};
    QTest::newRow("p21 vuoto")
        << c << QStringList{"10", "0", "5", "10", "0"} << 1
        << "Il parametro «Costo orario di progettazione» della scheda \"Progettazione\" non "
           "è impostato: aprire «Parametri» e correggerlo !"
        << "cmdParametri" << QStringList{"10", "0", "5", "10", "0"};
}

void TestFrmCosti::errore() {
    QFETCH(QLocale, locale);
    QFETCH(QStringList, campi);
    QFETCH(int, parametri);
    QFETCH(QString, messaggio);
    QFETCH(QString, fuoco);
    QFETCH(QStringList, dopo);
    QLocale::setDefault(locale);
    // The value 2 needs no branch, as init has already stored 35.
    if (parametri == 0)
        m_db->sql(QStringLiteral("DELETE FROM Parametri"));
    else if (parametri == 1)
        salvaP21(std::nullopt);

    auto w = apri();
    scrivi(w.get(), campi);
    m_messaggi->permettiAvvisi(true);
    pulsante(w.get(), "cmdCalcola")->click();
    QCOMPARE(m_messaggi->prendi(), QStringList{messaggio});
    QCOMPARE(w->focusWidget()->objectName(), fuoco);
    QCOMPARE(testi(w.get()), dopo);
    // Even when txt2 has been filled, a calculation that stops halfway publishes neither
    // surcharge.
    QCOMPARE(m_stato->CostoCarrelli, CarrelliPrima);
    QCOMPARE(m_stato->CostoAggiuntivi, AggiuntiviPrima);
    QVERIFY(w->isVisible());

    // The sheet stays usable: mended, the same button calculates.
    if (parametri != 2)
        salvaP21(35);
    m_messaggi->permettiAvvisi(false);
    // These texts hold no decimal separator, so they are read alike in the Italian row and in the
    // others.
    scrivi(w.get(), {"10", "0", "5", "10", "0"});
    pulsante(w.get(), "cmdCalcola")->click();
    QCOMPARE(campo(w.get(), "txt5")->text(), QStringLiteral("300"));
    QCOMPARE(m_stato->CostoCarrelli, 100.0);
}

void TestFrmCosti::confermaConErrore_data() {
    QTest::addColumn<QStringList>("campi");
    QTest::addColumn<bool>("conParametri");
    QTest::addColumn<QString>("fuoco");
    QTest::newRow("txt3 lettere") << QStringList{"10", "0", "cinque", "10", "0"} << true << "txt3";
    QTest::newRow("fuori scala") << QStringList{"1E+308", "0", "5", "10", "0"} << true << "txt2";
    QTest::newRow("senza parametri") << QStringList{"10", "0", "5", "10", "0"} << false << "cmdParametri";
}

void TestFrmCosti::confermaConErrore() {
    QFETCH(QStringList, campi);
    QFETCH(bool, conParametri);
    QFETCH(QString, fuoco);
    if (!conParametri)
        m_db->sql(QStringLiteral("DELETE FROM Parametri"));
    m_stato->CodiceModello = 8;
    auto w = apri();
    scrivi(w.get(), campi);
    m_messaggi->permettiAvvisi(true);
    pulsante(w.get(), "Command8")->click();
    // Only the number of messages is checked here, since their wording is already covered by
    // errore.
    QCOMPARE(m_messaggi->prendi().size(), 1);
    QCOMPARE(w->focusWidget()->objectName(), fuoco);
    // Nothing stored, nothing published, the sheet open with what was typed.
    QVERIFY(w->isVisible());
    // An error in the calculation stops the confirm before the store, so neither the archive nor
    // the quote receives part of the result.
    QCOMPARE(m_db->righe("Costi"), 0);
    QCOMPARE(m_stato->CostoProgettazione, ProgettazionePrima);
    QCOMPARE(m_stato->CostoCarrelli, CarrelliPrima);
    QCOMPARE(m_stato->CostoAggiuntivi, AggiuntiviPrima);
    QCOMPARE(m_stato->TotaliValidi, false);
    // Only typed fields are compared, because the calculation may already have written txt2 before
    // it stopped.
    QCOMPARE(campo(w.get(), "txt1")->text(), campi[0]);
    QCOMPARE(campo(w.get(), "txt3")->text(), campi[2]);
}

void TestFrmCosti::salvataggioFallito() {
    OFFERTIX_SOLO_FILE(); // the failure is made in the file itself
    // The trigger makes SQLite itself refuse the insert, so the error follows the same path as a
    // real one and its text can be looked for in the message.
    m_db->sql(QStringLiteral("CREATE TRIGGER blocca BEFORE INSERT ON Costi BEGIN "
                             "SELECT RAISE(ABORT, 'disco pieno'); END"));
    m_stato->CodiceModello = 4;
    auto w = apri();
    scrivi(w.get(), {"10", "0", "5", "10", "0"});
    m_messaggi->permettiAvvisi(true);
    pulsante(w.get(), "Command8")->click();
    // Kept in a variable because three checks look at the same messages.
    const QStringList avvisi = m_messaggi->prendi();
    QCOMPARE(avvisi.size(), 1);
    QVERIFY2(avvisi[0].startsWith(QStringLiteral("Impossibile salvare i costi aggiuntivi: ")),
             qPrintable(avvisi[0]));
    QVERIFY2(avvisi[0].contains(QStringLiteral("disco pieno")), qPrintable(avvisi[0]));
    // The window stays open with the texts, and the quote is as it was.
    QVERIFY(w->isVisible());
    QCOMPARE(testi(w.get()), QStringList({"10", "350", "5", "10", "300"}));
    QCOMPARE(m_db->righe("Costi"), 0);
    // All the publishing of a confirm waits for the store to succeed, surcharges included. A plain
    // "Calcola" with these fields would already have published 100 and 200.
    QCOMPARE(m_stato->CostoProgettazione, ProgettazionePrima);
    QCOMPARE(m_stato->CostoCarrelli, CarrelliPrima);
    QCOMPARE(m_stato->CostoAggiuntivi, AggiuntiviPrima);
    QCOMPARE(m_stato->TotaliValidi, false);

    // Once the store works again, the same confirm goes through.
    m_db->sql(QStringLiteral("DROP TRIGGER blocca"));
    m_messaggi->permettiAvvisi(false);
    // Confirmed again without retyping, from the texts the failed attempt left in place.
    pulsante(w.get(), "Command8")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(colonna("v5", 4).toDouble(), 300.0);
    QCOMPARE(m_stato->CostoProgettazione, 350.0);
}

void TestFrmCosti::chiusaSiElimina_data() {
    QTest::addColumn<QString>("pulsante");
    QTest::newRow("&Conferma") << "Command8";
    QTest::newRow("&Annulla") << "Command9";
}

void TestFrmCosti::chiusaSiElimina() {
    // As the main window opens it: deleted once closed, by either button.
    QFETCH(QString, pulsante);
    // release() gives up ownership because the window is going to delete itself; a unique_ptr
    // still holding it would delete it a second time. QPointer becomes null when the object is
    // destroyed, which is what the case checks.
    QPointer<frmCosti> w = apri().release();
    w->setAttribute(Qt::WA_DeleteOnClose);
    // The fetched local named pulsante hides the helper of the same name, so the button is looked
    // up directly.
    w->findChild<QPushButton*>(pulsante)->click();
    // Closing only queues the deletion and no event loop is running here, so the queued deletions
    // are carried out by hand. Without this the pointer would not be null yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
}

QTEST_MAIN(TestFrmCosti)
#include "test_frmcosti.moc"
