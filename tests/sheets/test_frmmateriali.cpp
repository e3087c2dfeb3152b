// The materials sheet as the estimator uses it: its layout, the option groups, the opening
// from the stored row and the published volumes, the confirm that stores and publishes, and
// what a failure leaves behind.

#include "core/parametri.h"
#include "core/statopreventivo.h"
#include "sheets/frmmateriali.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintaaperturaparametri.h"
#include "tests/support/fintimessaggi.h"
#include "tests/support/locali.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace offertix;

// QtTest carries data columns as meta types, so the optional doubles of scelteSalvate_data() need
// this declaration before addColumn and QFETCH can use them. It has to stand at global scope,
// outside the namespace below.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The figures expected in the cases rest on this row: p5 = 30 per unit of worked volume, p15, p16
// and p17 = 200, 650 and 850 for the three injection types, p18 = 15 per ejector, p19 = 1 and p20
// = 3 as the flat and non-flat factors. One unit of raw volume costs 31.2. Changing a default
// breaks the numbers below even if the sheet still works.
RigaParametri predefiniti() {
    return Parametri::predefiniti();
}

QString txt(int n) {
    return QStringLiteral("txt%1").arg(n);
}

} // namespace

// The test slots share one fixture: init() gives each data row a new archive, a blank state and
// new fakes, apri() opens the sheet on them, and the cases read the result from the fields, from
// m_stato and from the Materiali table. The window works on these very objects, so a case can
// change the state or a parameter while the sheet is open and expect the next calculation to see
// it.
class TestFrmMateriali : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void struttura_data();
    void struttura();
    void finestra();
    void tabellaDeiCampi();
    void colori_data();
    void colori();
    void gruppiIndipendenti();
    void aperturaSenzaRiga();
    void esempioAcciaio();
    void opzioniCambianoSoloILoroCampi_data();
    void opzioniCambianoSoloILoroCampi();
    void iniezioneConTassoCorrente();
    void sceltaFuoriValore();
    void risultatoDigitatoSparisce_data();
    void risultatoDigitatoSparisce();
    void invioConCampoVuoto();
    void scelteSalvate_data();
    void scelteSalvate();
    void colonnaVuotaSiApreVuota();
    void riaperturaUgello();
    void riaperturaDopoCambioTassi();
    void volumiGrezziPubblicati();
    void confermaSenzaModello_data();
    void confermaSenzaModello();
    void confermaSalvaEPubblica();
    void dueConfermeUnaRiga();
    void costoMateriali();
    void parametri();
    void annulla_data();
    void annulla();
    void campoNonNumero_data();
    void campoNonNumero();
    void confermaConGuasto();
    void senzaParametri();
    void parametroVuoto();
    void salvataggioFallito();
    void letturaFallita();

private:
    // A sheet opened as the main window opens it: built, loaded, shown.
    frmMateriali& apri();
    // These lookups return null for an unknown name, and scrivi() and most callers use the result
    // at once, so they need an open sheet and a name that exists. struttura() is where a missing
    // control is reported by name.
    QLineEdit* campo(int n) const { return m_finestra->findChild<QLineEdit*>(txt(n)); }
    QRadioButton* opzione(const QString& nome) const { return m_finestra->findChild<QRadioButton*>(nome); }
    QPushButton* pulsante(const QString& nome) const { return m_finestra->findChild<QPushButton*>(nome); }
    void scrivi(int n, const QString& testo) { campo(n)->setText(testo); }
    QStringList testi() const;
    void cambiaParametro(int n, std::optional<double> valore);
    QString colonna(const QString& nome, qint32 codice = 5) const;

    // The window is built on the archive, the state and both fakes, so it is declared last:
    // members are destroyed in reverse order and the window goes before what it refers to.
    std::unique_ptr<ArchivioTemporaneo> m_db;
    StatoPreventivo m_stato;
    FintiMessaggi m_messaggi;
    FintaAperturaParametri m_apertura;
    std::unique_ptr<frmMateriali> m_finestra;
};

// Runs before every data row, not just once per test function, so no stored row, published cost or
// queued message passes from one row to the next. The C locale makes the expected texts use a
// decimal point; cases that want a comma set the Italian locale themselves before opening.
void TestFrmMateriali::init() {
    QLocale::setDefault(QLocale::c());
    m_db = std::make_unique<ArchivioTemporaneo>();
    // The current codes these cases use are models' codes, as the main window only offers stored
    // models: a store under a code whose model is gone is refused.
    m_db->sql(QStringLiteral("WITH RECURSIVE n(c) AS (SELECT -20 UNION ALL SELECT c + 1 FROM n WHERE c < 100) "
                             "INSERT INTO Modello (codice, descr) SELECT c, 'Modello ' || c FROM n WHERE c <> 0"));
    // Most cases need a parameter row for the calculation. Those about missing or blank parameters
    // remove or change it afterwards.
    QVERIFY(m_db->archivio().salvaParametri(predefiniti()).ok());
    m_stato = StatoPreventivo{};
    m_messaggi = FintiMessaggi{};
    // A case that expects a message turns this on before the step that raises it, then collects
    // the text with prendi().
    m_messaggi.permettiAvvisi(false);
    m_apertura = FintaAperturaParametri{};
}

// The window is released before the archive it was built on. The locale is process-wide, so it is
// put back here even when a case set it and then failed halfway.
void TestFrmMateriali::cleanup() {
    m_finestra.reset();
    m_db.reset();
    QLocale::setDefault(QLocale::c());
}

// Calling this again in one test stands for reopening the sheet: archive, state and parameters
// stay, and the window is new. The new window is built before the assignment destroys the old one,
// so pointers taken from an earlier opening must not be used afterwards.
frmMateriali& TestFrmMateriali::apri() {
    m_finestra = std::make_unique<frmMateriali>(m_db->archivio(), m_stato, m_messaggi, m_apertura);
    m_finestra->carica();
    m_finestra->show();
    return *m_finestra;
}

// Gives each field as "txtN=text", in order of number, so that one comparison covers the whole
// sheet and a failure names the field. The number is part of the string, so an exact match on
// "txt3=6" cannot be met by another field or by "60".
QStringList TestFrmMateriali::testi() const {
    QStringList t;
    for (int n = 1; n <= 23; ++n)
        t << txt(n) + QLatin1Char('=') + campo(n)->text();
    return t;
}

// Reads the stored row, replaces one value and stores the row whole, so the other parameters keep
// their values. n counts from 1, as in p1, p2 and so on, while the array counts from 0;
// std::nullopt leaves the parameter blank. An open sheet is not told: it shows the change at its
// next calculation.
void TestFrmMateriali::cambiaParametro(int n, std::optional<double> valore) {
    auto riga = m_db->archivio().leggiParametri();
    QVERIFY(riga.ok() && riga->has_value());
    RigaParametri nuova = **riga;
    nuova.p[size_t(n - 1)] = valore;
    QVERIFY(m_db->archivio().salvaParametri(nuova).ok());
}

// A stored column as text, for comparing with what a field showed.
QString TestFrmMateriali::colonna(const QString& nome, qint32 codice) const {
    // A column name cannot be bound as an SQL value, so it is put into the text, while the code is
    // bound. A missing row and a null column give different markers, so a comparison that fails
    // tells which of the two was found.
    const QVariantList v =
        m_db->sql(QStringLiteral("SELECT %1 FROM Materiali WHERE codice = ?").arg(nome), {codice});
    if (v.isEmpty())
        return QStringLiteral("<nessuna riga>");
    // Fifteen significant digits print 62.4 as "62.4", without the binary tail that seventeen
    // would show, so the result can be compared with a field's text in the C locale.
    return v.first().isNull() ? QStringLiteral("<vuoto>") : QString::number(v.first().toDouble(), 'g', 15);
}

// The third column is the object name of the direct parent, so a control moved to another frame or
// tab page fails even if it looks right. Text fields have no caption, and struttura() doesn't
// compare the empty one given for them.
void TestFrmMateriali::struttura_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("didascalia");
    QTest::addColumn<QString>("contenitore");
    const QString matrice = "schedaMatrice", punzone = "schedaPunzone", normalizzati = "schedaNormalizzati";
    const QString finestra = "frmMateriali";
    const struct {
        const char* nome;
        const char* didascalia;
        QString contenitore;
    } righe[] = {
        {"Frame9", "Grezzo matrice", matrice},
        {"Frame1", "Portastampo matrice", matrice},
        {"Frame2", "Lavorazione portastampo", "Frame1"},
        {"Option1", "Chiusura piana", "Frame2"},
        {"Option2", "Chiusura non piana", "Frame2"},
        {"Frame5", "Grezzo punzone", punzone},
        {"Frame3", "Portastampo punzone", punzone},
        {"Frame4", "Lavorazione portastampo", "Frame3"},
        {"Option4", "Chiusura piana", "Frame4"},
        {"Option3", "Chiusura non piana", "Frame4"},
        {"Frame6", "Tipo di iniezione", normalizzati},
        {"Option5", "Materozza", "Frame6"},
        {"Option6", "Ugello", "Frame6"},
        {"Option7", "Camera calda", "Frame6"},
        {"Frame7", "Estrattori", normalizzati},
        {"Frame8", "Trattamenti termici", normalizzati},
        {"Frame10", "Normalizzati", normalizzati},
        {"cmdCalcola", "&Calcola", finestra},
        {"cmdParametri", "&Parametri", finestra},
        {"Command8", "&Conferma", finestra},
        {"Command9", "&Annulla", finestra},
        {"txt1", "", "Frame9"},
        {"txt2", "", "Frame9"},
        {"txt20", "", "Frame1"},
        {"txt21", "", "Frame1"},
        {"txt3", "", "Frame2"},
        {"txt4", "", "Frame2"},
        {"txt5", "", "Frame1"},
        {"txt6", "", matrice},
        {"txt7", "", "Frame5"},
        {"txt8", "", "Frame5"},
        {"txt22", "", "Frame3"},
        {"txt23", "", "Frame3"},
        {"txt9", "", "Frame4"},
        {"txt10", "", "Frame4"},
        {"txt11", "", "Frame3"},
        {"txt12", "", punzone},
        {"txt13", "", "Frame6"},
        {"txt14", "", "Frame7"},
        {"txt15", "", "Frame7"},
        {"txt16", "", "Frame8"},
        {"txt17", "", "Frame10"},
        {"txt18", "", normalizzati},
        {"txt19", "", finestra},
    };
    for (const auto& r : righe)
        QTest::newRow(r.nome) << r.nome << r.didascalia << r.contenitore;
}

void TestFrmMateriali::struttura() {
    QFETCH(QString, nome);
    QFETCH(QString, didascalia);
    QFETCH(QString, contenitore);
    apri();
    QWidget* w = m_finestra->findChild<QWidget*>(nome);
    QVERIFY2(w, qPrintable(nome));
    QCOMPARE(w->parentWidget()->objectName(), contenitore);
    // The type of the control decides what its caption is: a title for a group box, a text for
    // radio and push buttons. Any other type than these and a text field fails the row, so a name
    // given to the wrong kind of widget is noticed.
    if (auto* g = qobject_cast<QGroupBox*>(w))
        QCOMPARE(g->title(), didascalia);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        QCOMPARE(b->text(), didascalia);
    else if (auto* c = qobject_cast<QLineEdit*>(w)) {
        // Fifteen twips make one pixel at 96 dpi: 1695 / 15 = 113 and 285 / 15 = 19.
        QCOMPARE(c->size(), QSize(113, 19)); // 1695 x 285 twips
        QCOMPARE(c->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // Even the result fields can be typed in; risultatoDigitatoSparisce() shows that a
        // calculation then overwrites them.
        QVERIFY(!c->isReadOnly());
    } else
        QFAIL("tipo di controllo inatteso");
}

// The sheet's field table: each field once, with its caption just left of it on the same row,
// and every stored value column is one of its fields.
void TestFrmMateriali::tabellaDeiCampi() {
    apri();
    QStringList tabella, colonne;
    for (const Materiali::Campo* c : Materiali::TuttiICampi) {
        tabella << QLatin1String(c->nome);
        colonne << QLatin1String(c->colonna);
        auto* campo = m_finestra->findChild<QLineEdit*>(tabella.last());
        QVERIFY2(campo, c->nome);
        bool accanto = false;
        // Only direct children of the field's own container count, so a label with the same text
        // in a nested frame can't satisfy the check. The label must share the field's top edge and
        // end before the field begins.
        for (const QLabel* l : campo->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            accanto = accanto || (l->text() == QString::fromUtf8(c->didascalia) && l->y() == campo->y() &&
                                  l->geometry().right() < campo->x());
        QVERIFY2(accanto, c->didascalia);
    }
    QStringList finestra;
    for (const QLineEdit* c : m_finestra->findChildren<QLineEdit*>(QRegularExpression("^txt\\d+$")))
        finestra << c->objectName();
    std::sort(tabella.begin(), tabella.end());
    std::sort(finestra.begin(), finestra.end());
    QCOMPARE(tabella, finestra);
    QStringList valori;
    for (const QString& colonna : Archivio::colonne(Foglio::Materiali))
        if (colonna.startsWith(QLatin1Char('v')))
            valori << colonna;
    std::sort(colonne.begin(), colonne.end());
    std::sort(valori.begin(), valori.end());
    QCOMPARE(colonne, valori);
}

// Checks the window as constructed, before carica(): nothing has been read or computed, so the
// fields are still empty. After loading they would hold "0" or results.
void TestFrmMateriali::finestra() {
    frmMateriali w(m_db->archivio(), m_stato, m_messaggi, m_apertura);
    QCOMPARE(w.objectName(), QStringLiteral("frmMateriali"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Materiali"));
    QVERIFY(w.isWindow());
    QCOMPARE(w.parentWidget(), nullptr);
    QCOMPARE(w.size(), QSize(615, 591)); // 9225 x 8865 twips
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMinMaxButtonsHint));

    auto* schede = w.findChild<QTabWidget*>("SSTab1");
    QVERIFY(schede);
    QCOMPARE(schede->count(), 3);
    QCOMPARE(schede->tabText(0), QStringLiteral("Materiali matrice"));
    QCOMPARE(schede->tabText(1), QStringLiteral("Materiali punzone"));
    QCOMPARE(schede->tabText(2), QStringLiteral("Normalizzati"));
    QCOMPARE(schede->currentIndex(), 0);
    QCOMPARE(schede->geometry(), QRect(16, 16, 457, 513));
    // Being the default button is what lets Enter in a text field start the calculation, which
    // invioConCampoVuoto() relies on.
    QVERIFY(w.findChild<QPushButton*>("cmdCalcola")->isDefault());

    // Every text field is empty as designed, and every "€" uses the 9.75-point font.
    QCOMPARE(w.findChildren<QLineEdit*>(QRegularExpression("^txt\\d+$")).size(), 23);
    for (const QLineEdit* c : w.findChildren<QLineEdit*>())
        QCOMPARE(c->text(), QString());
    int euro = 0;
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (l->text() == QStringLiteral("€")) {
            ++euro;
            QCOMPARE(l->font().pointSizeF(), 9.75);
        }
    // One sign for each field holding money: of the 23 fields, the six volumes and the number of
    // ejectors have none, which leaves 16.
    QCOMPARE(euro, 16);
    const QStringList didascalie = [&] {
        QStringList d;
        for (const QLabel* l : w.findChildren<QLabel*>())
            d << l->text();
        return d;
    }();
    for (const char* d :
         {"Volume", "Costo materiale", "Volume grezzo", "Costo lavorazione", "Costo portamatrice",
          "Costo portapunzone", "Costo materiali matrice", "Costo materiali punzone", "Costo iniezione",
          "Numero di estrattori", "Costo estrattori", "Costo trattamenti termici", "Costo normalizzati",
          "Costo totale normalizzati", "Costo totale materiali", "dm3"})
        QVERIFY2(didascalie.contains(QString::fromUtf8(d)), d);
}

// The four lists together name each of the 23 fields once. Grey marks the fields inside the raw
// and holder frames and two of the injection and ejector costs, and red text marks computed costs;
// the two grand totals of the last list are white with normal text.
void TestFrmMateriali::colori_data() {
    QTest::addColumn<int>("numero");
    QTest::addColumn<bool>("grigio");
    QTest::addColumn<bool>("rosso");
    QTest::addColumn<bool>("bianco");
    for (int n : {1, 3, 7, 9, 20, 22})
        QTest::addRow("txt%d", n) << n << true << false << false;
    for (int n : {2, 4, 5, 8, 10, 11, 13, 15, 21, 23})
        QTest::addRow("txt%d", n) << n << true << true << false;
    for (int n : {6, 12})
        QTest::addRow("txt%d", n) << n << false << true << false;
    for (int n : {14, 16, 17, 18, 19})
        QTest::addRow("txt%d", n) << n << false << false << true;
}

void TestFrmMateriali::colori() {
    QFETCH(int, numero);
    QFETCH(bool, grigio);
    QFETCH(bool, rosso);
    QFETCH(bool, bianco);
    frmMateriali w(m_db->archivio(), m_stato, m_messaggi, m_apertura);
    const QPalette p = w.findChild<QLineEdit*>(txt(numero))->palette();
    // A fresh line edit supplies the colours of the current style, so fields without a colour of
    // their own are compared with the theme in use rather than with a fixed value.
    const QPalette normale = QLineEdit().palette();
    const QColor sfondo = grigio   ? QColor(224, 224, 224)
                          : bianco ? QColor(Qt::white)
                                   : normale.color(QPalette::Base);
    QCOMPARE(p.color(QPalette::Base), sfondo);
    QCOMPARE(p.color(QPalette::Text), rosso ? QColor(255, 0, 0) : normale.color(QPalette::Text));
}

// Radio buttons exclude each other within their group, so a wrong grouping would make a choice for
// the punch clear the one for the die. Each click here must change one group and leave the other
// two as they were.
void TestFrmMateriali::gruppiIndipendenti() {
    apri();
    const QStringList nomi = {"Option1", "Option2", "Option4", "Option3", "Option5", "Option6", "Option7"};
    auto scelte = [&] {
        QStringList s;
        for (const QString& n : nomi)
            if (opzione(n)->isChecked())
                s << n;
        return s;
    };
    QCOMPARE(scelte(), QStringList({"Option1", "Option4", "Option5"}));
    QVERIFY(opzione("Option1")->group() != opzione("Option4")->group());
    QVERIFY(opzione("Option4")->group() != opzione("Option5")->group());
    QCOMPARE(opzione("Option1")->group(), opzione("Option2")->group());

    opzione("Option2")->click();
    QCOMPARE(scelte(), QStringList({"Option2", "Option4", "Option5"}));
    opzione("Option3")->click();
    QCOMPARE(scelte(), QStringList({"Option2", "Option3", "Option5"}));
    opzione("Option7")->click();
    QCOMPARE(scelte(), QStringList({"Option2", "Option3", "Option7"}));
    opzione("Option4")->click();
    QCOMPARE(scelte(), QStringList({"Option2", "Option4", "Option7"}));
    // The clicks also set the members that the calculation and the confirm use. P2 is back at 1
    // because Option4 was the last choice for the punch, after Option3.
    QCOMPARE(m_finestra->P1, std::optional(2.0));
    QCOMPARE(m_finestra->P2, std::optional(1.0));
    QCOMPARE(m_finestra->P3, std::optional<qint32>(3));
}

// A model without a stored row opens with the first option of each group and zeros. Only the
// injection cost is left, the 215.5 of p15, and it passes through the parts total txt18 to the
// grand total txt19. The Italian locale shows it with a comma.
void TestFrmMateriali::aperturaSenzaRiga() {
    QLocale::setDefault(italiano());
    cambiaParametro(15, 215.5);
    m_stato.CodiceModello = 4;
    apri();
    // Opening a sheet must not create a row by itself.
    QCOMPARE(m_db->righe("Materiali"), 0);
    QStringList attesi;
    for (int n = 1; n <= 23; ++n)
        attesi << txt(n) + (n == 13 || n == 18 || n == 19 ? "=215,5" : "=0");
    QCOMPARE(testi(), attesi);
    QCOMPARE(m_finestra->P1, std::optional(1.0));
    QCOMPARE(m_finestra->P2, std::optional(1.0));
    QCOMPARE(m_finestra->P3, std::optional<qint32>(1));
}

// Raw volume 2 at 31.2 gives 62.4. The holder takes three times the raw volume, 6, and costs 6 x
// 31.2 = 187.2.
void TestFrmMateriali::esempioAcciaio() {
    QLocale::setDefault(italiano());
    m_stato.VolGrezzoMatrice = 2;
    apri();
    QCOMPARE(campo(1)->text(), QStringLiteral("2"));
    QCOMPARE(campo(2)->text(), QStringLiteral("62,4"));
    QCOMPARE(campo(20)->text(), QStringLiteral("6"));
    QCOMPARE(campo(21)->text(), QStringLiteral("187,2"));
}

void TestFrmMateriali::opzioniCambianoSoloILoroCampi_data() {
    QTest::addColumn<QString>("opzione");
    QTest::addColumn<QStringList>("cambiati");
    QTest::newRow("matrice non piana")
        << "Option2" << QStringList{"txt3=6", "txt4=180", "txt5", "txt6", "txt19"};
    QTest::newRow("punzone non piano")
        << "Option3" << QStringList{"txt9=4.5", "txt10=135", "txt11", "txt12", "txt19"};
    QTest::newRow("ugello") << "Option6" << QStringList{"txt13=650", "txt18", "txt19"};
    QTest::newRow("camera calda") << "Option7" << QStringList{"txt13=850", "txt18", "txt19"};
    QTest::newRow("matrice piana di nuovo") << "Option1" << QStringList{};
    QTest::newRow("materozza di nuovo") << "Option5" << QStringList{};
}

void TestFrmMateriali::opzioniCambianoSoloILoroCampi() {
    QFETCH(QString, opzione);
    QFETCH(QStringList, cambiati);
    m_stato.VolGrezzoMatrice = 1;
    m_stato.VolGrezzoPunzone = 1;
    m_stato.VolCalcMatrice = 2;
    m_stato.VolCalcPunzone = 1.5;
    apri();
    scrivi(14, "2");
    scrivi(16, "5");
    // Calculating first settles the typed 2 and 5. Without it the option's own recalculation would
    // also bring in the ejectors and treatments, and fields unrelated to the option would appear
    // among the changed ones.
    pulsante("cmdCalcola")->click();
    const QStringList prima = testi();
    // The fetched string has the same name as the lookup method and hides it, hence the explicit
    // this.
    this->opzione(opzione)->click();
    const QStringList dopo = testi();
    QStringList diversi;
    for (int i = 0; i < prima.size(); ++i)
        if (prima[i] != dopo[i])
            diversi << dopo[i].section('=', 0, 0);
    QStringList nomi;
    for (const QString& c : cambiati)
        nomi << c.section('=', 0, 0);
    std::sort(diversi.begin(), diversi.end());
    std::sort(nomi.begin(), nomi.end());
    // Comparing the complete list of changed fields catches both a field that failed to follow the
    // option and one that should have stayed still.
    QCOMPARE(diversi, nomi);
    for (const QString& c : cambiati)
        if (c.contains('='))
            QVERIFY2(dopo.contains(c), qPrintable(c));
}

void TestFrmMateriali::iniezioneConTassoCorrente() {
    apri();
    // A rate confirmed elsewhere meanwhile: the option shows it at once.
    cambiaParametro(16, 700.5);
    // The click alone reads p16 again from the archive and brings the totals up to date, without
    // the calculate button. With no volumes, ejectors or other costs, the rate reaches txt18 and
    // txt19 unchanged.
    opzione("Option6")->click();
    QCOMPARE(m_finestra->P3, std::optional<qint32>(2));
    QCOMPARE(campo(13)->text(), QStringLiteral("700.5"));
    QCOMPARE(campo(18)->text(), QStringLiteral("700.5"));
    QCOMPARE(campo(19)->text(), QStringLiteral("700.5"));
}

void TestFrmMateriali::sceltaFuoriValore() {
    // Members holding values that no button stands for: flat only for 1, no injection type.
    m_stato.VolCalcMatrice = 2;
    m_stato.VolCalcPunzone = 1;
    apri();
    // The members are set directly, past the buttons. P1 = 7 is not 1, so the die uses the
    // non-flat factor, 2 x 3 = 6; P2 = 1 gives 1 x 1 = 1. P3 = 0 matches no injection type, so no
    // rate replaces the typed 77, which goes into the total as it is.
    m_finestra->P1 = 7;
    m_finestra->P2 = 1;
    m_finestra->P3 = 0;
    scrivi(13, "77");
    pulsante("cmdCalcola")->click();
    QCOMPARE(campo(3)->text(), QStringLiteral("6"));
    QCOMPARE(campo(9)->text(), QStringLiteral("1"));
    QCOMPARE(campo(13)->text(), QStringLiteral("77"));
    QCOMPARE(campo(18)->text(), QStringLiteral("77"));
}

// The first four rows type into a result and expect it to be recomputed. The others type into an
// input and read a result that follows from it: 2 ejectors x 15 = 30, 200 of injection + 10 of
// treatments = 210, 200 + 5 of parts = 205.
void TestFrmMateriali::risultatoDigitatoSparisce_data() {
    QTest::addColumn<int>("digitato");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("letto");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("txt2") << 2 << "999" << 2 << "0";
    QTest::newRow("txt21") << 21 << "999" << 21 << "0";
    QTest::newRow("txt13") << 13 << "999" << 13 << "200";
    QTest::newRow("txt19") << 19 << "999" << 19 << "200";
    QTest::newRow("txt1") << 1 << "1" << 2 << "31.2";
    QTest::newRow("txt7") << 7 << "1" << 22 << "3";
    QTest::newRow("txt14") << 14 << "2" << 15 << "30";
    QTest::newRow("txt16") << 16 << "10" << 18 << "210";
    QTest::newRow("txt17") << 17 << "5" << 19 << "205";
}

void TestFrmMateriali::risultatoDigitatoSparisce() {
    QFETCH(int, digitato);
    QFETCH(QString, testo);
    QFETCH(int, letto);
    QFETCH(QString, atteso);
    apri();
    scrivi(digitato, testo);
    pulsante("cmdCalcola")->click();
    QCOMPARE(campo(letto)->text(), atteso);
}

void TestFrmMateriali::invioConCampoVuoto() {
    apri();
    // Keyboard focus needs an active window, so the key events wait for it.
    QVERIFY(QTest::qWaitForWindowActive(m_finestra.get()));
    scrivi(14, "3");
    pulsante("cmdCalcola")->click();
    QCOMPARE(campo(15)->text(), QStringLiteral("45"));
    campo(14)->clear();
    campo(14)->setFocus();
    // Enter in a field starts the calculation through the default button. The emptied field is
    // taken as zero and filled with "0", and its cost follows; campoNonNumero() shows that a
    // single space is refused instead.
    QTest::keyClick(campo(14), Qt::Key_Return);
    QCOMPARE(campo(14)->text(), QStringLiteral("0"));
    QCOMPARE(campo(15)->text(), QStringLiteral("0"));
    // Enter on a focused button presses that button, not the calculation.
    scrivi(14, "4");
    pulsante("cmdParametri")->setFocus();
    QTest::keyClick(pulsante("cmdParametri"), Qt::Key_Enter);
    QCOMPARE(m_apertura.aperture, 1);
    // 4 x 15 = 60 comes from the recalculation made when the parameter sheet returns, which
    // parametri() checks as well.
    QCOMPARE(campo(15)->text(), QStringLiteral("60"));
}

// A stored choice that is null or matches no button leaves its group with nothing checked. The die
// and punch then count as non-flat, giving 2 x 3 = 6 and 1 x 3 = 3, and the injection cost keeps
// the stored 77 instead of taking a rate.
void TestFrmMateriali::scelteSalvate_data() {
    QTest::addColumn<std::optional<double>>("p1");
    QTest::addColumn<std::optional<double>>("p2");
    QTest::addColumn<std::optional<double>>("p3");
    QTest::addColumn<QString>("scelte"); // checked buttons, in group order
    QTest::addColumn<QString>("attesi");
    const std::optional<double> vuoto;
    // Volumes 2 (die) and 1 (punch); p19 1, p20 3; the stored txt13 is 77.
    QTest::newRow("2 1 2") << std::optional(2.0) << std::optional(1.0) << std::optional(2.0)
                           << "Option2 Option4 Option6"
                           << "txt3=6 txt9=1 txt13=650";
    QTest::newRow("1 2 3") << std::optional(1.0) << std::optional(2.0) << std::optional(3.0)
                           << "Option1 Option3 Option7"
                           << "txt3=2 txt9=3 txt13=850";
    QTest::newRow("5 0 7") << std::optional(5.0) << std::optional(0.0) << std::optional(7.0) << ""
                           << "txt3=6 txt9=3 txt13=77";
    QTest::newRow("vuoti") << vuoto << vuoto << vuoto << ""
                           << "txt3=6 txt9=3 txt13=77 txt18=77";
    QTest::newRow("1 1 1") << std::optional(1.0) << std::optional(1.0) << std::optional(1.0)
                           << "Option1 Option4 Option5"
                           << "txt3=2 txt9=1 txt13=200";
}

void TestFrmMateriali::scelteSalvate() {
    QFETCH(std::optional<double>, p1);
    QFETCH(std::optional<double>, p2);
    QFETCH(std::optional<double>, p3);
    QFETCH(QString, scelte);
    QFETCH(QString, attesi);
    Riga riga;
    riga.insert("v13", 77);
    riga.insert("p1", p1);
    riga.insert("p2", p2);
    riga.insert("p3", p3);
    QVERIFY(m_db->archivio().salvaRiga(Foglio::Materiali, 5, riga).ok());
    m_stato.CodiceModello = 5;
    m_stato.VolCalcMatrice = 2;
    m_stato.VolCalcPunzone = 1;
    apri();
    QStringList scelti;
    for (const char* n : {"Option1", "Option2", "Option4", "Option3", "Option5", "Option6", "Option7"})
        if (opzione(n)->isChecked())
            scelti << n;
    QCOMPARE(scelti.join(' '), scelte);
    for (const QString& a : attesi.split(' '))
        QVERIFY2(testi().contains(a), qPrintable(a + " in " + testi().join(' ')));
    // The members keep the stored value even when no button matches it, such as 5 or 7, or stay
    // empty for null. The sheet doesn't turn an odd choice into a default on opening.
    QCOMPARE(m_finestra->P1, p1);
    QCOMPARE(m_finestra->P2, p2);
    QCOMPARE(m_finestra->P3.has_value(), p3.has_value());
    // The column is fetched as a double while P3 holds an integer, so the comparison is made in
    // double.
    if (p3)
        QCOMPARE(double(*m_finestra->P3), *p3);
}

void TestFrmMateriali::colonnaVuotaSiApreVuota() {
    // An empty stored column gives an empty field, which the calculation turns into "0".
    Riga riga;
    for (int n = 1; n <= 23; ++n)
        riga.insert(QStringLiteral("v%1").arg(n), 3);
    // Null replaces the 3 given by the loop, and by the time the sheet is shown the opening
    // calculation has already written "0" there. The stored results are replaced too: v13 = 3
    // becomes the rate 200, and 3 ejectors cost 45.
    riga.insert("v16", std::nullopt);
    riga.insert("p1", 1);
    riga.insert("p2", 1);
    riga.insert("p3", 1);
    QVERIFY(m_db->archivio().salvaRiga(Foglio::Materiali, 5, riga).ok());
    m_stato.CodiceModello = 5;
    apri();
    QCOMPARE(campo(16)->text(), QStringLiteral("0"));
    QCOMPARE(campo(14)->text(), QStringLiteral("3"));
    QCOMPARE(campo(17)->text(), QStringLiteral("3"));
    QCOMPARE(campo(18)->text(), QStringLiteral("248")); // 45 + 200 + 0 + 3
}

// What is kept is the choice, not the price: p3 = 2 brings Option6 back, and the cost follows the
// current p16, so 720 appears although 650 was stored.
void TestFrmMateriali::riaperturaUgello() {
    m_stato.CodiceModello = 5;
    apri();
    opzione("Option6")->click();
    QCOMPARE(campo(13)->text(), QStringLiteral("650"));
    pulsante("Command8")->click();
    QVERIFY(!m_finestra->isVisible());
    QCOMPARE(colonna("p3"), QStringLiteral("2"));
    QCOMPARE(colonna("v13"), QStringLiteral("650"));

    cambiaParametro(16, 720);
    apri();
    QVERIFY(opzione("Option6")->isChecked());
    QVERIFY(!opzione("Option5")->isChecked());
    QCOMPARE(campo(13)->text(), QStringLiteral("720"));
}

void TestFrmMateriali::riaperturaDopoCambioTassi() {
    m_stato.CodiceModello = 5;
    m_stato.VolGrezzoMatrice = 2;
    m_stato.VolGrezzoPunzone = 1;
    m_stato.VolCalcMatrice = 0.5;
    m_stato.VolCalcPunzone = 0.25;
    apri();
    scrivi(14, "4");
    scrivi(16, "120");
    scrivi(17, "300");
    opzione("Option2")->click();
    opzione("Option3")->click();
    opzione("Option7")->click();
    pulsante("Command8")->click();

    cambiaParametro(11, 8);
    cambiaParametro(5, 40);
    cambiaParametro(17, 900);
    cambiaParametro(18, 20);
    cambiaParametro(20, 2);
    // Every field is checked after the rates change. Raw costs become 2 x 32 = 64 and 32, and the
    // seats use the new factor and rate, 0.5 x 2 = 1 and 1 x 40 = 40. The holder stays at 187.2,
    // so p11 doesn't enter its price. The die totals 64 + 227.2 = 291.2, the parts 900 + 80 + 120
    // + 300 = 1400, and the whole 1836.8.
    apri();
    QVERIFY(opzione("Option2")->isChecked());
    QVERIFY(opzione("Option3")->isChecked());
    QVERIFY(opzione("Option7")->isChecked());
    QCOMPARE(testi(),
             QStringList({"txt1=2",       "txt2=64", "txt3=1",      "txt4=40",   "txt5=227.2",  "txt6=291.2",
                          "txt7=1",       "txt8=32", "txt9=0.5",    "txt10=20",  "txt11=113.6", "txt12=145.6",
                          "txt13=900",    "txt14=4", "txt15=80",    "txt16=120", "txt17=300",   "txt18=1400",
                          "txt19=1836.8", "txt20=6", "txt21=187.2", "txt22=3",   "txt23=93.6"}));
}

// Raw volumes published in the state win over the stored ones: 2 and 1.5 replace 9 and 8 on
// opening, and the costs are computed from them, 1.5 x 31.2 = 46.8.
void TestFrmMateriali::volumiGrezziPubblicati() {
    Riga riga;
    riga.insert("v1", 9);
    riga.insert("v7", 8);
    riga.insert("p3", 1);
    QVERIFY(m_db->archivio().salvaRiga(Foglio::Materiali, 5, riga).ok());
    m_stato.CodiceModello = 5;
    m_stato.VolGrezzoMatrice = 2;
    m_stato.VolGrezzoPunzone = 1.5;
    apri();
    QCOMPARE(campo(1)->text(), QStringLiteral("2"));
    QCOMPARE(campo(7)->text(), QStringLiteral("1.5"));
    QCOMPARE(campo(2)->text(), QStringLiteral("62.4"));
    QCOMPARE(campo(8)->text(), QStringLiteral("46.8"));
}

// init() stores a model under -3 but none under 0, so the negative row shows that the sign of the
// code is enough to prevent a store, whether or not the model exists.
void TestFrmMateriali::confermaSenzaModello_data() {
    QTest::addColumn<int>("codice");
    QTest::newRow("0") << 0;
    QTest::newRow("negativo") << -3;
}

void TestFrmMateriali::confermaSenzaModello() {
    QFETCH(int, codice);
    m_stato.CodiceModello = codice;
    m_stato.TotaliValidi = false;
    m_stato.VolGrezzoMatrice = 2;
    m_stato.VolGrezzoPunzone = 1.5;
    apri();
    scrivi(14, "4");
    scrivi(16, "120");
    scrivi(17, "300");
    pulsante("Command8")->click();
    QVERIFY(!m_finestra->isVisible());
    QCOMPARE(m_db->righe("Materiali"), 0);
    // With no row to write, the confirm still calculates, publishes its totals and closes.
    // CostoNormalizzati is 60 for 4 ejectors plus 300 of parts; injection and treatments are
    // published separately and are not part of it.
    QVERIFY(m_stato.TotaliValidi);
    QCOMPARE(m_stato.CostoTotMateriali, campo(19)->text().toDouble());
    QCOMPARE(m_stato.CostoMateriali, 62.4 + 46.8);
    QCOMPARE(m_stato.CostoIniezione, 200.0);
    QCOMPARE(m_stato.CostoNormalizzati, 360.0);
    QCOMPARE(m_stato.CostoTrattamenti, 120.0);
}

void TestFrmMateriali::confermaSalvaEPubblica() {
    m_stato.CodiceModello = 5;
    m_stato.TotaliValidi = false;
    m_stato.VolGrezzoMatrice = 2;
    m_stato.VolGrezzoPunzone = 1.5;
    m_stato.VolCalcMatrice = 0.8;
    m_stato.VolCalcPunzone = 0.5;
    apri();
    scrivi(14, "4");
    scrivi(16, "120");
    scrivi(17, "300");
    opzione("Option3")->click();
    opzione("Option6")->click();
    const QStringList mostrati = testi();
    pulsante("Command8")->click();
    QVERIFY(!m_finestra->isVisible());
    // The confirm hides the window without destroying it, so its fields can still be read, and its
    // own calculation must not change what the user saw.
    QCOMPARE(testi(), mostrati);

    QCOMPARE(m_db->righe("Materiali"), 1);
    QStringList salvati;
    for (int n = 1; n <= 23; ++n)
        salvati << txt(n) + QLatin1Char('=') + colonna(QStringLiteral("v%1").arg(n));
    // Results are stored along with inputs, each under the column with the field's number, and
    // must equal the text shown.
    QCOMPARE(salvati, mostrati);
    QCOMPARE(colonna("p1"), QStringLiteral("1"));
    QCOMPARE(colonna("p2"), QStringLiteral("2"));
    QCOMPARE(colonna("p3"), QStringLiteral("2"));

    // Die 62.4 + 211.2, punch 46.8 + 185.4, injection 650, ejectors 60, treatments 120, parts 300.
    QVERIFY(m_stato.TotaliValidi);
    QCOMPARE(m_stato.CostoTotMateriali, 1635.8);
    QCOMPARE(m_stato.CostoMateriali, 109.2);
    // Holders include the work on their seats: 187.2 + 0.8 x 30 = 211.2 for the die and 140.4 +
    // 1.5 x 30 = 185.4 for the punch, 396.6 together. The raw costs 62.4 + 46.8 = 109.2 are
    // published on their own.
    QCOMPARE(m_stato.CostoPortastampo, 396.6);
    QCOMPARE(m_stato.CostoNormalizzati, 360.0);
    QCOMPARE(m_stato.CostoIniezione, 650.0);
    QCOMPARE(m_stato.CostoTrattamenti, 120.0);
}

// A second confirm for the same model replaces its row instead of adding one. The reopened sheet
// starts from the stored 2, and the new 6 ejectors give 6 x 15 = 90.
void TestFrmMateriali::dueConfermeUnaRiga() {
    m_stato.CodiceModello = 5;
    apri();
    scrivi(14, "2");
    pulsante("Command8")->click();
    apri();
    QCOMPARE(campo(14)->text(), QStringLiteral("2"));
    scrivi(14, "6");
    opzione("Option2")->click();
    pulsante("Command8")->click();
    QCOMPARE(m_db->righe("Materiali"), 1);
    QCOMPARE(colonna("v14"), QStringLiteral("6"));
    QCOMPARE(colonna("v15"), QStringLiteral("90"));
    QCOMPARE(colonna("p1"), QStringLiteral("2"));
}

void TestFrmMateriali::costoMateriali() {
    QLocale::setDefault(italiano());
    // With p11 at 2.5 a unit of raw volume costs 10, so 6.24 gives 62.4 and 1 gives 10. The comma
    // belongs to the display: the published sum is the number 72.4 and the stored column reads
    // 62.4.
    cambiaParametro(11, 2.5);
    m_stato.CodiceModello = 5;
    m_stato.VolGrezzoMatrice = 6.24;
    m_stato.VolGrezzoPunzone = 1;
    apri();
    QCOMPARE(campo(2)->text(), QStringLiteral("62,4"));
    QCOMPARE(campo(8)->text(), QStringLiteral("10"));
    pulsante("Command8")->click();
    QCOMPARE(m_stato.CostoMateriali, 72.4);
    QCOMPARE(colonna("v2"), QStringLiteral("62.4"));
}

void TestFrmMateriali::parametri() {
    apri();
    // This hook stands for what the user does while the parameter sheet is open. The materials
    // sheet must stay visible meanwhile, and calculate again afterwards without being asked, so
    // the new p15 reaches txt13 and the total.
    m_apertura.mentreAperta = [this] {
        QVERIFY(m_finestra->isVisible());
        cambiaParametro(15, 250);
    };
    pulsante("cmdParametri")->click();
    QCOMPARE(m_apertura.aperture, 1);
    QCOMPARE(m_apertura.ultimoChiamante, m_finestra.get());
    QCOMPARE(campo(13)->text(), QStringLiteral("250"));
    QCOMPARE(campo(19)->text(), QStringLiteral("250"));
    QVERIFY(m_finestra->isVisible());
}

void TestFrmMateriali::annulla_data() {
    QTest::addColumn<bool>("pulsante");
    QTest::newRow("Annulla") << true;
    QTest::newRow("chiusura") << false;
}

// The cancel button and closing the window must have the same effect: nothing stored, and the
// costs and validity flag published earlier untouched. The marker values 11 and 12 would show any
// overwriting.
void TestFrmMateriali::annulla() {
    QFETCH(bool, pulsante);
    m_stato.CodiceModello = 5;
    m_stato.TotaliValidi = false;
    m_stato.CostoTotMateriali = 11;
    m_stato.CostoIniezione = 12;
    apri();
    scrivi(14, "4");
    // The local flag hides the lookup method of the same name, hence this. Both branches of the
    // conditional must be void, so the bool returned by close() is cast away.
    pulsante ? this->pulsante("Command9")->click() : void(m_finestra->close());
    QVERIFY(!m_finestra->isVisible());
    QCOMPARE(m_db->righe("Materiali"), 0);
    QVERIFY(!m_stato.TotaliValidi);
    QCOMPARE(m_stato.CostoTotMateriali, 11.0);
    QCOMPARE(m_stato.CostoIniezione, 12.0);
}

// The message names the caption, the frame and the tab, since "Volume" alone appears in several
// places. A space is reported as empty rather than as a non-number, and "1,5" is refused because
// the C locale expects a point.
void TestFrmMateriali::campoNonNumero_data() {
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("scheda");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("txt1")
        << 1 << "abc" << 0
        << "Il campo «Volume» (\"Grezzo matrice\", \"Materiali matrice\") non contiene un numero: "
           "\"abc\" !";
    QTest::newRow("txt7")
        << 7 << " " << 1
        << "Il campo «Volume» (\"Grezzo punzone\", \"Materiali punzone\") è vuoto: scrivere un "
           "numero !";
    QTest::newRow("txt14")
        << 14 << "x" << 2
        << "Il campo «Numero di estrattori» (\"Estrattori\", \"Normalizzati\") non contiene un "
           "numero: \"x\" !";
    QTest::newRow("txt17")
        << 17 << "1,5" << 2
        << "Il campo «Costo normalizzati» (\"Normalizzati\", \"Normalizzati\") non contiene un "
           "numero: \"1,5\" !";
}

void TestFrmMateriali::campoNonNumero() {
    QFETCH(int, numero);
    QFETCH(QString, testo);
    QFETCH(int, scheda);
    QFETCH(QString, messaggio);
    m_stato.VolCalcMatrice = 1;
    apri();
    QVERIFY(QTest::qWaitForWindowActive(m_finestra.get()));
    auto* schede = m_finestra->findChild<QTabWidget*>("SSTab1");
    // Starts from a tab other than the one with the faulty field, 2 for tab 1 and 1 for the
    // others, so the sheet has to switch by itself before it can focus the field.
    schede->setCurrentIndex(scheda == 1 ? 2 : 1);
    // The sheet opened with volume 1 in txt3. The new volume and the typed 1234 in the total serve
    // as markers of how far the calculation gets: the total is never reached, so 1234 stays in all
    // rows.
    m_stato.VolCalcMatrice = 2;
    scrivi(19, "1234");
    scrivi(numero, testo);
    m_messaggi.permettiAvvisi(true);
    pulsante("cmdCalcola")->click();
    QCOMPARE(m_messaggi.prendi(), QStringList{messaggio});
    QCOMPARE(schede->currentIndex(), scheda);
    QVERIFY(schede->currentWidget()->isAncestorOf(campo(numero)));
    QVERIFY(campo(numero)->hasFocus());
    QCOMPARE(campo(numero)->text(), testo);
    // The die's seat comes after txt1 and before the other fields: it shows the new volume
    // only when the calculation got that far.
    QCOMPARE(campo(3)->text(), numero == 1 ? QStringLiteral("1") : QStringLiteral("2"));
    QCOMPARE(campo(19)->text(), QStringLiteral("1234"));
}

// The confirm calculates before it stores or publishes, so a field that can't be read stops it
// early. The window stays open with the text as typed, ready to be corrected.
void TestFrmMateriali::confermaConGuasto() {
    m_stato.CodiceModello = 5;
    m_stato.TotaliValidi = false;
    m_stato.CostoTrattamenti = 3;
    apri();
    scrivi(16, "abc");
    m_messaggi.permettiAvvisi(true);
    pulsante("Command8")->click();
    QCOMPARE(m_messaggi.prendi().size(), 1);
    QVERIFY(m_finestra->isVisible());
    QCOMPARE(campo(16)->text(), QStringLiteral("abc"));
    QCOMPARE(m_db->righe("Materiali"), 0);
    QVERIFY(!m_stato.TotaliValidi);
    QCOMPARE(m_stato.CostoTrattamenti, 3.0);
}

// Without a parameter row the sheet still opens and shows the published raw volume, but costs stay
// at "0". The message comes on opening and again on confirm, which then neither stores nor closes.
void TestFrmMateriali::senzaParametri() {
    m_db->sql("DELETE FROM Parametri");
    m_stato.CodiceModello = 5;
    m_stato.VolGrezzoMatrice = 2;
    m_messaggi.permettiAvvisi(true);
    apri();
    const QString messaggio = QStringLiteral("Parametri non impostati: aprire «Parametri» e confermare !");
    QCOMPARE(m_messaggi.prendi(), QStringList{messaggio});
    QCOMPARE(campo(1)->text(), QStringLiteral("2"));
    QCOMPARE(campo(2)->text(), QStringLiteral("0"));
    pulsante("Command8")->click();
    QCOMPARE(m_messaggi.prendi(), QStringList{messaggio});
    QVERIFY(m_finestra->isVisible());
    QCOMPARE(m_db->righe("Materiali"), 0);

    // Once the parameter sheet has stored a row, the same window computes.
    m_apertura.mentreAperta = [this] { QVERIFY(m_db->archivio().salvaParametri(predefiniti()).ok()); };
    pulsante("cmdParametri")->click();
    QCOMPARE(m_messaggi.prendi(), QStringList());
    QCOMPARE(campo(2)->text(), QStringLiteral("62.4"));
}

void TestFrmMateriali::parametroVuoto() {
    cambiaParametro(18, std::nullopt);
    m_messaggi.permettiAvvisi(true);
    m_stato.VolGrezzoMatrice = 1;
    apri();
    QCOMPARE(
        m_messaggi.prendi(),
        QStringList{"Il parametro «Costo di un estrattore» della scheda \"Normalizzati\" non è impostato: "
                    "aprire «Parametri» e correggerlo !"});
    // A blank parameter stops the calculation at the step that needs it. The die and the injection
    // come before the ejectors and show their results, while the grand total, which comes after,
    // keeps the "0" from the opening.
    QCOMPARE(campo(2)->text(), QStringLiteral("31.2"));
    QCOMPARE(campo(13)->text(), QStringLiteral("200"));
    QCOMPARE(campo(19)->text(), QStringLiteral("0"));
}

void TestFrmMateriali::salvataggioFallito() {
    OFFERTIX_SOLO_FILE(); // the failure is made in the file itself
    // The trigger aborts each insert into Materiali with a recognisable text, which must reach the
    // user inside the sheet's own message. Reading still works, so the sheet opens normally and
    // fails only on confirm.
    m_db->sql("CREATE TRIGGER blocca BEFORE INSERT ON Materiali BEGIN SELECT RAISE(ABORT, 'scrittura "
              "negata'); END");
    m_stato.CodiceModello = 5;
    m_stato.TotaliValidi = false;
    m_stato.CostoTotMateriali = 11;
    apri();
    scrivi(14, "4");
    m_messaggi.permettiAvvisi(true);
    pulsante("Command8")->click();
    const QStringList messaggi = m_messaggi.prendi();
    QCOMPARE(messaggi.size(), 1);
    QVERIFY2(messaggi.first().startsWith("Impossibile salvare i materiali del modello 5: "),
             qPrintable(messaggi.first()));
    QVERIFY2(messaggi.first().contains("scrittura negata"), qPrintable(messaggi.first()));
    QVERIFY(m_finestra->isVisible());
    QCOMPARE(campo(14)->text(), QStringLiteral("4"));
    // The calculation had finished, 4 x 15 = 60, before the store failed. Publishing comes after a
    // successful store, so the state keeps its old total and flag and the window stays open with
    // the typed data.
    QCOMPARE(campo(15)->text(), QStringLiteral("60"));
    QCOMPARE(m_db->righe("Materiali"), 0);
    QVERIFY(!m_stato.TotaliValidi);
    QCOMPARE(m_stato.CostoTotMateriali, 11.0);
}

void TestFrmMateriali::letturaFallita() {
    // A table that cannot be read: say so, and still compute what can be.
    m_db->sql("DROP TABLE Materiali");
    // The table exists again but lacks the value and choice columns, so reading the stored row
    // fails while the parameters can still be read. The published volume 2 therefore still gives
    // 62.4.
    m_db->sql("CREATE TABLE Materiali (codice INTEGER)");
    m_stato.VolGrezzoMatrice = 2;
    m_messaggi.permettiAvvisi(true);
    apri();
    const QStringList messaggi = m_messaggi.prendi();
    QCOMPARE(messaggi.size(), 1);
    QVERIFY2(messaggi.first().startsWith("Impossibile leggere i materiali del modello: "),
             qPrintable(messaggi.first()));
    QCOMPARE(campo(2)->text(), QStringLiteral("62.4"));
}

// Supplies main() with the application object that widgets need. The class is declared in a source
// file, so the moc output included after it is what gives Q_OBJECT its definitions.
QTEST_MAIN(TestFrmMateriali)
#include "test_frmmateriali.moc"
