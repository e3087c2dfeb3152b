// The machining sheet as the estimator uses it: its layout, the calculation from the fields,
// the CAD acquisitions, the parameter sheet, the record of the current model, the main window
// set back to normal on every close, and how a failure is told.

#include "sheets/frmlavorazioni.h"
#include "tests/support/locali.h"

#include "core/numeri.h"
#include "core/statopreventivo.h"
#include "tests/sheets/parametripredefiniti.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintaaperturaparametri.h"
#include "tests/support/fintaautomazione.h"
#include "tests/support/fintimessaggi.h"
#include "ui/aspetto.h"
#include "ui/campi.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace offertix;
using namespace offertix::Aspetto;

namespace {

// A value no operation of the sheet would publish by chance.
constexpr double Intatto = 777;

} // namespace

class TestFrmLavorazioni : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void finestra();
    void cornici_data();
    void cornici();
    void campi_data();
    void campi();
    void pulsanti_data();
    void pulsanti();
    void centrataSullaPrincipale();

    void calcola_data();
    void calcola();
    void invioCalcola();
    void escNonChiude();
    void volumiDigitati_data();
    void volumiDigitati();
    void acquisizioni_data();
    void acquisizioni();
    void senzaCad_data();
    void senzaCad();
    void senzaSolido_data();
    void senzaSolido();
    void parametri_data();
    void parametri();

    void chiusura_data();
    void chiusura();
    void confermaSenzaCodice_data();
    void confermaSenzaCodice();
    void dueConferme();
    void riaperturaMostraTestiSalvati();

    void nonNumero_data();
    void nonNumero();
    void parametriInutilizzabili_data();
    void parametriInutilizzabili();
    void salvataggioFallito();
    void caricamentoFallito();

private:
    frmLavorazioni* apri();
    QLineEdit* txt(int n) const;
    QString testo(int n) const { return txt(n)->text(); }
    void scrivi(const Testi& testi);
    void premi(const char* pulsante);
    void salvaParametri(const RigaParametri& riga) { QVERIFY(m_db->archivio().salvaParametri(riga)); }
    QTabWidget* schede() const { return m_finestra->findChild<QTabWidget*>("SSTab1"); }
    void eliminaChiuse() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<ArchivioTemporaneo> m_db;
    std::unique_ptr<StatoPreventivo> m_stato;
    std::unique_ptr<FintiMessaggi> m_messaggi;
    std::unique_ptr<FintaAutomazione> m_cad;
    std::unique_ptr<FintaAperturaParametri> m_parametri;
    std::unique_ptr<QWidget> m_principale;
    QPointer<frmLavorazioni> m_finestra;
};

void TestFrmLavorazioni::init() {
    QLocale::setDefault(QLocale::c());
    m_db = std::make_unique<ArchivioTemporaneo>();
    // The current codes these cases use are models' codes, as the main window only offers stored
    // models: a store under a code whose model is gone is refused.
    m_db->sql(QStringLiteral("WITH RECURSIVE n(c) AS (SELECT -20 UNION ALL SELECT c + 1 FROM n WHERE c < 100) "
                             "INSERT INTO Modello (codice, descr) SELECT c, 'Modello ' || c FROM n WHERE c <> 0"));
    m_stato = std::make_unique<StatoPreventivo>();
    m_stato->VolGrezzoMatrice = m_stato->VolCalcMatrice = m_stato->VolCalcPunzone =
        m_stato->VolGrezzoPunzone = m_stato->CostoLavorazione = Intatto;
    m_stato->TotaliValidi = false;
    m_messaggi = std::make_unique<FintiMessaggi>();
    m_messaggi->permettiAvvisi(false);
    m_cad = std::make_unique<FintaAutomazione>();
    m_parametri = std::make_unique<FintaAperturaParametri>();
    m_principale = std::make_unique<QWidget>();
    m_principale->setGeometry(100, 100, 1200, 900);
    m_principale->show();
    salvaParametri(parametriPredefiniti());
}

void TestFrmLavorazioni::cleanup() {
    delete m_finestra.data();
    m_principale.reset();
    m_parametri.reset();
    m_cad.reset();
    m_messaggi.reset();
    m_stato.reset();
    m_db.reset();
    QLocale::setDefault(QLocale::c());
}

// Opens the sheet as the main window does: created, loaded, deleted when it closes, shown.
frmLavorazioni* TestFrmLavorazioni::apri() {
    delete m_finestra.data();
    m_finestra =
        new frmLavorazioni(m_db->archivio(), *m_stato, *m_messaggi, *m_cad, *m_parametri, m_principale.get());
    m_finestra->carica();
    m_finestra->setAttribute(Qt::WA_DeleteOnClose);
    m_finestra->show();
    return m_finestra;
}

QLineEdit* TestFrmLavorazioni::txt(int n) const {
    auto* c = m_finestra->findChild<QLineEdit*>(QStringLiteral("txt%1").arg(n));
    if (!c)
        qFatal("txt%d non trovato", n);
    return c;
}

void TestFrmLavorazioni::scrivi(const Testi& testi) {
    for (auto it = testi.cbegin(); it != testi.cend(); ++it)
        txt(it.key().mid(3).toInt())->setText(it.value());
}

void TestFrmLavorazioni::premi(const char* pulsante) {
    auto* p = m_finestra->findChild<QPushButton*>(QString::fromLatin1(pulsante));
    QVERIFY2(p, pulsante);
    p->click();
}

// ---- The window -------------------------------------------------------------------------

void TestFrmLavorazioni::finestra() {
    apri();
    QCOMPARE(m_finestra->objectName(), QStringLiteral("frmLavorazioni"));
    QCOMPARE(m_finestra->windowTitle(), QStringLiteral("Lavorazioni su matrice e punzone"));
    // A window of its own, so that it stays up while the main window is minimised.
    QVERIFY(m_finestra->isWindow());
    QCOMPARE(m_finestra->parentWidget(), nullptr);
    QCOMPARE(m_finestra->minimumSize(), dimensione(12540, 8280));
    QCOMPARE(m_finestra->maximumSize(), dimensione(12540, 8280));
    QVERIFY(!(m_finestra->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(m_finestra->windowFlags() & Qt::WindowMaximizeButtonHint));

    QTabWidget* s = schede();
    QVERIFY(s);
    QCOMPARE(s->geometry(), rettangolo(120, 240, 10455, 7335));
    QCOMPARE(s->count(), 2);
    QCOMPARE(s->tabText(0), QStringLiteral("&Lavorazioni matrice"));
    QCOMPARE(s->tabText(1), QStringLiteral("&Lavorazioni punzone"));
    QCOMPARE(s->currentIndex(), 0);

    // Bold totals; the euro signs in the larger font.
    const auto etichette = m_finestra->findChildren<QLabel*>();
    QStringList grassetti;
    int euro = 0;
    for (QLabel* l : etichette) {
        if (l->font().bold())
            grassetti << l->text();
        if (l->text() == QStringLiteral("€")) {
            ++euro;
            QCOMPARE(l->font().pointSizeF(), 9.75);
        }
    }
    grassetti.sort();
    QCOMPARE(grassetti, (QStringList{"Costo lavorazione matrice", "Costo lavorazione punzone",
                                     "Costo totale lavorazione stampo"}));
    QCOMPARE(euro, 2 * 5 + 1);
    for (QLabel* l : etichette)
        if (l->text() == QStringLiteral("Vol calcolato"))
            QCOMPARE(l->palette().color(QPalette::WindowText), Blu);
    QVERIFY(m_finestra->findChild<QPushButton*>("cmdCalcola")->isDefault());
}

void TestFrmLavorazioni::cornici_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("pagina");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QRect>("posto"); // twips on the page, tab row included
    for (int pagina : {0, 1}) {
        const QStringList nomi = pagina == 0 ? QStringList{"Frame6", "Frame10", "Frame8", "Frame9"}
                                             : QStringList{"Frame4", "Frame1", "Frame3", "Frame2"};
        QTest::newRow(qPrintable(nomi[0]))
            << nomi[0] << pagina << "Sgrossatura" << QRect(240, 720, 4935, 3135);
        QTest::newRow(qPrintable(nomi[1]))
            << nomi[1] << pagina << "Trapanatura" << QRect(5280, 720, 4935, 3135);
        QTest::newRow(qPrintable(nomi[2])) << nomi[2] << pagina << "Finitura" << QRect(240, 4080, 4935, 1935);
        QTest::newRow(qPrintable(nomi[3]))
            << nomi[3] << pagina << "Elettroerosione" << QRect(5280, 4080, 4935, 1935);
    }
}

void TestFrmLavorazioni::cornici() {
    QFETCH(QString, nome);
    QFETCH(int, pagina);
    QFETCH(QString, titolo);
    QFETCH(QRect, posto);
    apri();
    auto* f = m_finestra->findChild<QGroupBox*>(nome);
    QVERIFY(f);
    QCOMPARE(f->parentWidget(), schede()->widget(pagina));
    QCOMPARE(f->title(), titolo);
    QCOMPARE(f->geometry(), rettangolo(posto.x(), posto.y() - AltezzaSchede, posto.width(), posto.height()));
}

void TestFrmLavorazioni::campi_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("contenitore"); // frame, page or window
    QTest::addColumn<QPoint>("posto");
    QTest::addColumn<int>("larghezza");
    QTest::addColumn<QColor>("testo");
    QTest::addColumn<bool>("grigio");
    const QColor nero; // the default text colour
    struct Riga {
        int matrice, punzone;
        QPoint posto;
        int larghezza;
        QColor testo;
        bool grigio;
        int cornice; // 0 roughing, 1 drilling, 2 finishing, 3 EDM, 4 page foot
    };
    const QList<Riga> righe = {
        {1, 18, {1440, 360}, 1815, nero, false, 0},    {2, 19, {1440, 720}, 1815, nero, false, 0},
        {3, 24, {3720, 720}, 1095, nero, false, 0},    {4, 20, {1440, 1320}, 1815, nero, false, 0},
        {5, 21, {1440, 1680}, 1815, nero, false, 0},   {6, 22, {1440, 2040}, 1815, Blu, true, 0},
        {7, 23, {1440, 2640}, 1815, Rosso, true, 0},   {11, 28, {1440, 360}, 1815, nero, true, 1},
        {12, 29, {1440, 840}, 1815, nero, false, 1},   {13, 30, {1440, 1440}, 1815, Blu, true, 1},
        {14, 31, {1440, 2640}, 1815, Rosso, true, 1},  {8, 25, {1560, 360}, 1695, nero, false, 2},
        {9, 26, {1560, 840}, 1695, nero, false, 2},    {10, 27, {1560, 1440}, 1695, Rosso, true, 2},
        {15, 32, {1560, 360}, 1695, nero, false, 3},   {16, 33, {1560, 1440}, 1695, Rosso, true, 3},
        {17, 34, {8160, 6720}, 1815, Rosso, false, 4},
    };
    const QStringList matrice{"Frame6", "Frame10", "Frame8", "Frame9", "paginaMatrice"};
    const QStringList punzone{"Frame4", "Frame1", "Frame3", "Frame2", "paginaPunzone"};
    for (const Riga& r : righe) {
        QTest::addRow("txt%d", r.matrice)
            << r.matrice << matrice[r.cornice] << r.posto << r.larghezza << r.testo << r.grigio;
        QTest::addRow("txt%d", r.punzone)
            << r.punzone << punzone[r.cornice] << r.posto << r.larghezza << r.testo << r.grigio;
    }
    QTest::addRow("txt35") << 35 << "frmLavorazioni" << QPoint(8280, 7920) << 1815 << Rosso << false;
}

void TestFrmLavorazioni::campi() {
    QFETCH(int, n);
    QFETCH(QString, contenitore);
    QFETCH(QPoint, posto);
    QFETCH(int, larghezza);
    QFETCH(QColor, testo);
    QFETCH(bool, grigio);
    apri();
    QLineEdit* c = txt(n);
    QCOMPARE(c->parentWidget()->objectName(), contenitore);
    const int su = contenitore.startsWith(QLatin1String("pagina")) ? AltezzaSchede : 0;
    QCOMPARE(c->geometry(), rettangolo(posto.x(), posto.y() - su, larghezza, 285));
    QCOMPARE(c->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(!c->isReadOnly());
    const QPalette normale = QLineEdit().palette();
    QCOMPARE(c->palette().color(QPalette::Text), testo.isValid() ? testo : normale.color(QPalette::Text));
    QCOMPARE(c->palette().color(QPalette::Base), grigio ? Grigio : normale.color(QPalette::Base));
    // Every field starts at "0" on a sheet with no stored row.
    QCOMPARE(c->text(), QStringLiteral("0"));
}

void TestFrmLavorazioni::pulsanti_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("contenitore");
    QTest::addColumn<QRect>("posto");
    QTest::newRow("cmdCalcola") << "cmdCalcola"
                                << "&Calcola"
                                << "frmLavorazioni" << QRect(10920, 600, 1455, 735);
    QTest::newRow("cmdParametri") << "cmdParametri"
                                  << "&Parametri"
                                  << "frmLavorazioni" << QRect(10920, 1560, 1455, 495);
    QTest::newRow("Command8") << "Command8"
                              << "&Conferma"
                              << "frmLavorazioni" << QRect(10920, 6120, 1455, 735);
    QTest::newRow("Command9") << "Command9"
                              << "&Annulla"
                              << "frmLavorazioni" << QRect(10920, 7080, 1455, 495);
    QTest::newRow("Command7") << "Command7"
                              << "Acquisisci"
                              << "Frame6" << QRect(3960, 1320, 855, 255);
    QTest::newRow("Command6") << "Command6"
                              << "Acquisisci"
                              << "Frame6" << QRect(3960, 1680, 855, 255);
    QTest::newRow("Command12") << "Command12"
                               << "Acquisisci"
                               << "Frame10" << QRect(3960, 840, 855, 255);
    QTest::newRow("Command4") << "Command4"
                              << "Acquisisci"
                              << "Frame4" << QRect(3960, 1320, 855, 255);
    QTest::newRow("Command5") << "Command5"
                              << "Acquisisci"
                              << "Frame4" << QRect(3960, 1680, 855, 255);
    QTest::newRow("Command1") << "Command1"
                              << "Acquisisci"
                              << "Frame1" << QRect(3960, 840, 855, 255);
}

void TestFrmLavorazioni::pulsanti() {
    QFETCH(QString, nome);
    QFETCH(QString, testo);
    QFETCH(QString, contenitore);
    QFETCH(QRect, posto);
    apri();
    auto* p = m_finestra->findChild<QPushButton*>(nome);
    QVERIFY(p);
    QCOMPARE(p->text(), testo);
    QCOMPARE(p->parentWidget()->objectName(), contenitore);
    QCOMPARE(p->geometry(), rettangolo(posto.x(), posto.y(), posto.width(), posto.height()));
    QCOMPARE(p->isDefault(), nome == QStringLiteral("cmdCalcola"));
}

void TestFrmLavorazioni::centrataSullaPrincipale() {
    apri();
    const QPoint scarto = m_finestra->geometry().center() - m_principale->frameGeometry().center();
    QVERIFY2(scarto.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1, %2").arg(scarto.x()).arg(scarto.y())));
}

// ---- Calculation ------------------------------------------------------------------------

void TestFrmLavorazioni::calcola_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Testi>("campi");
    QTest::addColumn<Testi>("attesi");
    const Testi risultati{{"txt7", "140"}, {"txt10", "34"}, {"txt13", "0.5"},
                          {"txt14", "13"}, {"txt16", "60"}, {"txt17", "247"},
                          {"txt23", "28"}, {"txt34", "28"}, {"txt35", "275"}};
    QTest::newRow("punto") << QLocale::c() << testiEsempio() << risultati;
    Testi virgola = risultati;
    virgola["txt13"] = "0,5";
    QTest::newRow("virgola") << italiano() << testiEsempio(true) << virgola;
    // Emptied fields are zero-filled before anything is read.
    Testi vuoti = testiEsempio();
    vuoti["txt15"] = "";
    vuoti["txt32"] = "";
    vuoti["txt19"] = "";
    QTest::newRow("tempo vuoto") << QLocale::c() << vuoti
                                 << Testi{{"txt15", "0"}, {"txt16", "0"}, {"txt17", "187"},
                                          {"txt32", "0"}, {"txt19", "0"}, {"txt35", "215"}};
    Testi negativo = testiEsempio();
    negativo["txt11"] = "5";
    negativo["txt12"] = "8";
    QTest::newRow("foratura negativa")
        << QLocale::c() << negativo
        << Testi{{"txt13", "-3"}, {"txt14", "-78"}, {"txt17", "156"}, {"txt35", "184"}};
}

void TestFrmLavorazioni::calcola() {
    QFETCH(QLocale, locale);
    QFETCH(Testi, campi);
    QFETCH(Testi, attesi);
    QLocale::setDefault(locale);
    apri();
    scrivi(campi);
    premi("cmdCalcola");
    for (auto it = attesi.cbegin(); it != attesi.cend(); ++it)
        QCOMPARE(txt(it.key().mid(3).toInt())->text(), it.value());
    // The calculation publishes nothing.
    QCOMPARE(m_stato->CostoLavorazione, Intatto);
    QCOMPARE(m_stato->VolCalcMatrice, Intatto);
}

void TestFrmLavorazioni::invioCalcola() {
    apri();
    scrivi(testiEsempio());
    QTest::keyClick(txt(15), Qt::Key_Return);
    QCOMPARE(testo(35), QStringLiteral("275"));
}

void TestFrmLavorazioni::escNonChiude() {
    apri();
    scrivi(testiEsempio());
    QTest::keyClick(txt(1), Qt::Key_Escape);
    QVERIFY(m_finestra && m_finestra->isVisible());
    QCOMPARE(testo(1), QStringLiteral("60"));
}

void TestFrmLavorazioni::volumiDigitati_data() {
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<Testi>("attesi"); // after the acquisition
    // The CAD part measures 12 dm3 with one face of 1 dm2.
    QTest::newRow("grezzo matrice") << "Command7" << Testi{{"txt4", "12"}, {"txt6", "8"}, {"txt7", "224"}};
    QTest::newRow("lavorato matrice") << "Command6" << Testi{{"txt5", "12"}, {"txt6", "-2"}, {"txt7", "-56"}};
    QTest::newRow("grezzo punzone") << "Command4" << Testi{{"txt20", "12"}, {"txt22", "9"}, {"txt23", "126"}};
    QTest::newRow("lavorato punzone")
        << "Command5" << Testi{{"txt21", "12"}, {"txt22", "-3"}, {"txt23", "-42"}};
}

void TestFrmLavorazioni::volumiDigitati() {
    QFETCH(QString, pulsante);
    QFETCH(Testi, attesi);
    apri();
    scrivi(testiEsempio());
    scrivi({{"txt4", "10"}, {"txt5", "4"}, {"txt20", "9"}, {"txt21", "3"}});
    premi("cmdCalcola");
    // Typed volumes leave the removed volumes, and so the roughing costs, as they were.
    QCOMPARE(testo(6), QStringLiteral("5"));
    QCOMPARE(testo(7), QStringLiteral("140"));
    QCOMPARE(testo(22), QStringLiteral("2"));
    QCOMPARE(testo(23), QStringLiteral("28"));

    m_cad->serviCorpo(0.012, {0.01});
    premi(qPrintable(pulsante));
    for (auto it = attesi.cbegin(); it != attesi.cend(); ++it)
        QCOMPARE(txt(it.key().mid(3).toInt())->text(), it.value());
}

void TestFrmLavorazioni::acquisizioni_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<Testi>("prima");
    QTest::addColumn<double>("volume");      // m3
    QTest::addColumn<QList<double>>("aree"); // m2
    QTest::addColumn<Testi>("attesi");
    QTest::addColumn<QList<double>>(
        "pubblicati"); // VolGrezzoMatrice, VolCalcMatrice, VolCalcPunzone, VolGrezzoPunzone
    const double no = Intatto;
    QTest::newRow("Command7") << QLocale::c() << "Command7" << Testi{{"txt5", "4"}} << 0.012
                              << QList<double>{}
                              << Testi{{"txt4", "12"}, {"txt6", "8"}, {"txt7", "224"}, {"txt35", "359"}}
                              << QList<double>{12, no, no, no};
    QTest::newRow("Command6") << QLocale::c() << "Command6" << Testi{{"txt4", "12"}} << 0.004
                              << QList<double>{0.01, 0.02, 0.03}
                              << Testi{{"txt5", "4"},      {"txt11", "4"},    {"txt6", "8"},  {"txt9", "3.6"},
                                       {"txt10", "12.24"}, {"txt13", "-3.5"}, {"txt7", "224"}}
                              << QList<double>{no, 8, no, no};
    QTest::newRow("Command6 virgola")
        << italiano() << "Command6" << Testi{{"txt4", "12"}} << 0.0045 << QList<double>{0.01}
        << Testi{{"txt5", "4,5"}, {"txt11", "4,5"}, {"txt6", "7,5"},
                 {"txt9", "0,6"}, {"txt13", "-3"},  {"txt7", "210"}}
        << QList<double>{no, 7.5, no, no};
    // Emptied operands count as 0: these buttons zero-fill first.
    QTest::newRow("Command6 grezzo vuoto")
        << QLocale::c() << "Command6" << Testi{{"txt4", ""}} << 0.004 << QList<double>{}
        << Testi{{"txt4", "0"}, {"txt6", "-4"}, {"txt9", "0"}} << QList<double>{no, -4, no, no};
    QTest::newRow("Command12") << QLocale::c() << "Command12" << Testi{} << 0.0025 << QList<double>{}
                               << Testi{{"txt12", "2.5"}, {"txt13", "5.5"}, {"txt14", "143"}}
                               << QList<double>{no, no, no, no};
    QTest::newRow("Command4") << QLocale::c() << "Command4" << Testi{{"txt21", "1"}} << 0.009
                              << QList<double>{}
                              << Testi{{"txt20", "9"}, {"txt22", "8"}, {"txt23", "112"}, {"txt34", "112"}}
                              << QList<double>{no, no, no, 9};
    QTest::newRow("Command4 lavorato vuoto")
        << QLocale::c() << "Command4" << Testi{{"txt21", ""}} << 0.009 << QList<double>{}
        << Testi{{"txt21", "0"}, {"txt22", "9"}} << QList<double>{no, no, no, 9};
    QTest::newRow("Command5") << QLocale::c() << "Command5" << Testi{{"txt20", "9"}} << 0.001
                              << QList<double>{0.05}
                              << Testi{{"txt21", "1"}, {"txt28", "1"},  {"txt22", "8"},  {"txt26", "3"},
                                       {"txt30", "1"}, {"txt31", "26"}, {"txt23", "112"}}
                              << QList<double>{no, no, 8, no};
    QTest::newRow("Command5 grezzo vuoto")
        << QLocale::c() << "Command5" << Testi{{"txt20", ""}} << 0.001 << QList<double>{}
        << Testi{{"txt20", "0"}, {"txt22", "-1"}} << QList<double>{no, no, -1, no};
    QTest::newRow("Command1") << QLocale::c() << "Command1" << Testi{{"txt28", "2"}} << 0.0005
                              << QList<double>{}
                              << Testi{{"txt29", "0.5"}, {"txt30", "1.5"}, {"txt31", "39"}, {"txt34", "67"}}
                              << QList<double>{no, no, no, no};
}

void TestFrmLavorazioni::acquisizioni() {
    QFETCH(QLocale, locale);
    QFETCH(QString, pulsante);
    QFETCH(Testi, prima);
    QFETCH(double, volume);
    QFETCH(QList<double>, aree);
    QFETCH(Testi, attesi);
    QFETCH(QList<double>, pubblicati);
    QLocale::setDefault(locale);
    apri();
    scrivi(testiEsempio(locale != QLocale::c()));
    scrivi(prima);
    std::vector<std::optional<double>> facce(aree.cbegin(), aree.cend());
    m_cad->serviCorpo(volume, facce);
    premi(qPrintable(pulsante));
    for (auto it = attesi.cbegin(); it != attesi.cend(); ++it)
        QCOMPARE(txt(it.key().mid(3).toInt())->text(), it.value());
    // Every acquisition ends with the calculation: the mould total is up to date.
    QCOMPARE(*Numeri::leggi(testo(35)), *Numeri::leggi(testo(17)) + *Numeri::leggi(testo(34)));
    QCOMPARE(m_stato->VolGrezzoMatrice, pubblicati[0]);
    QCOMPARE(m_stato->VolCalcMatrice, pubblicati[1]);
    QCOMPARE(m_stato->VolCalcPunzone, pubblicati[2]);
    QCOMPARE(m_stato->VolGrezzoPunzone, pubblicati[3]);
    QVERIFY(m_cad->vivi.isEmpty());
    QVERIFY(m_messaggi->testi().isEmpty());
}

void TestFrmLavorazioni::senzaCad_data() {
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<int>("messaggi");
    QTest::addColumn<Testi>("attesi");
    QTest::addColumn<QList<double>>(
        "pubblicati"); // VolGrezzoMatrice, VolCalcMatrice, VolCalcPunzone, VolGrezzoPunzone
    const double no = Intatto;
    // The die and punch raw volumes stand at 12 and 9, every other acquired field at 5.
    QTest::newRow("Command6")
        << "Command6" << 2
        << Testi{{"txt5", "0"}, {"txt11", "0"}, {"txt9", "0"}, {"txt6", "12"}, {"txt10", "0"}}
        << QList<double>{no, 12, no, no};
    QTest::newRow("Command5") << "Command5" << 2
                              << Testi{{"txt21", "0"}, {"txt28", "0"}, {"txt26", "0"}, {"txt22", "9"}}
                              << QList<double>{no, no, 9, no};
    QTest::newRow("Command7") << "Command7" << 1 << Testi{{"txt4", "0"}, {"txt6", "-5"}}
                              << QList<double>{0, no, no, no};
    QTest::newRow("Command4") << "Command4" << 1 << Testi{{"txt20", "0"}, {"txt22", "-5"}}
                              << QList<double>{no, no, no, 0};
    QTest::newRow("Command12") << "Command12" << 1 << Testi{{"txt12", "0"}, {"txt13", "5"}}
                               << QList<double>{no, no, no, no};
    QTest::newRow("Command1") << "Command1" << 1 << Testi{{"txt29", "0"}, {"txt30", "5"}}
                              << QList<double>{no, no, no, no};
}

void TestFrmLavorazioni::senzaCad() {
    QFETCH(QString, pulsante);
    QFETCH(int, messaggi);
    QFETCH(Testi, attesi);
    QFETCH(QList<double>, pubblicati);
    apri();
    scrivi({{"txt4", "12"},
            {"txt20", "9"},
            {"txt5", "5"},
            {"txt11", "5"},
            {"txt9", "5"},
            {"txt12", "5"},
            {"txt21", "5"},
            {"txt28", "5"},
            {"txt26", "5"},
            {"txt29", "5"},
            {"txt8", "100"}});
    m_cad->passiGuasti.insert(FintaAutomazione::Passo::Collega);
    m_messaggi->permettiAvvisi(true);
    premi(qPrintable(pulsante));
    QCOMPARE(m_messaggi->testi(), QStringList(messaggi, QStringLiteral("FreeCAD deve essere attivo !")));
    for (auto it = attesi.cbegin(); it != attesi.cend(); ++it)
        QCOMPARE(txt(it.key().mid(3).toInt())->text(), it.value());
    QCOMPARE(m_stato->VolGrezzoMatrice, pubblicati[0]);
    QCOMPARE(m_stato->VolCalcMatrice, pubblicati[1]);
    QCOMPARE(m_stato->VolCalcPunzone, pubblicati[2]);
    QCOMPARE(m_stato->VolGrezzoPunzone, pubblicati[3]);
}

// A CAD application that answers but has nothing to measure (a document with a plane only,
// or no document): told once, and every field and published volume as it was, so that no
// removed volume turns negative.
void TestFrmLavorazioni::senzaSolido_data() {
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<bool>("documento");
    QTest::addColumn<QString>("messaggio");
    for (const char* p : {"Command6", "Command5", "Command7", "Command4", "Command12", "Command1"}) {
        QTest::addRow("%s, solo un piano", p)
            << p << true << QStringLiteral("Il documento attivo di FreeCAD non contiene un solido !");
        QTest::addRow("%s, nessun documento", p)
            << p << false << QStringLiteral("FreeCAD non ha un documento attivo !");
    }
}

void TestFrmLavorazioni::senzaSolido() {
    QFETCH(QString, pulsante);
    QFETCH(bool, documento);
    QFETCH(QString, messaggio);
    apri();
    scrivi({{"txt4", "12"},
            {"txt20", "9"},
            {"txt5", "5"},
            {"txt6", "7"},
            {"txt11", "5"},
            {"txt9", "5"},
            {"txt12", "5"},
            {"txt21", "5"},
            {"txt22", "4"},
            {"txt28", "5"},
            {"txt26", "5"},
            {"txt29", "5"},
            {"txt8", "100"},
            {"txt7", ""}});
    m_cad->solidiElencati.emplace();
    if (!documento)
        m_cad->passiGuasti.insert(FintaAutomazione::Passo::Documento);
    m_cad->serviCorpo(0.002, {0.01});
    // Every field, the empty ones too: nothing becomes 0 for a reading that writes nothing.
    QMap<QString, QString> prima;
    for (QLineEdit* e : m_finestra->findChildren<QLineEdit*>())
        prima.insert(e->objectName(), e->text());
    QVERIFY(std::any_of(prima.cbegin(), prima.cend(), [](const QString& t) { return t.isEmpty(); }));
    m_messaggi->permettiAvvisi(true);
    premi(qPrintable(pulsante));
    QCOMPARE(m_messaggi->testi(), QStringList{messaggio});
    for (auto it = prima.cbegin(); it != prima.cend(); ++it)
        QCOMPARE(m_finestra->findChild<QLineEdit*>(it.key())->text(), it.value());
    QCOMPARE(m_stato->VolGrezzoMatrice, Intatto);
    QCOMPARE(m_stato->VolCalcMatrice, Intatto);
    QCOMPARE(m_stato->VolCalcPunzone, Intatto);
    QCOMPARE(m_stato->VolGrezzoPunzone, Intatto);
    // Every object obtained was let go of.
    QCOMPARE(m_cad->vivi, QSet<cad::Oggetto>{});
}

void TestFrmLavorazioni::parametri_data() {
    QTest::addColumn<double>("fresatura"); // p5 stored while the parameter sheet is open; 0 for none
    QTest::addColumn<QString>("costo");    // txt7 afterwards
    QTest::addColumn<QString>("totale");   // txt35
    QTest::newRow("annullato") << 0.0 << "140"
                               << "275";
    QTest::newRow("confermato con una tariffa nuova") << 40.0 << "170"
                                                      << "305";
}

void TestFrmLavorazioni::parametri() {
    QFETCH(double, fresatura);
    QFETCH(QString, costo);
    QFETCH(QString, totale);
    apri();
    scrivi(testiEsempio());
    bool apertaSenzaCalcolo = false;
    m_parametri->mentreAperta = [&] {
        // Nothing is recalculated before the parameter sheet has closed.
        apertaSenzaCalcolo = testo(35) == QStringLiteral("0");
        if (fresatura > 0) {
            RigaParametri riga = parametriPredefiniti();
            riga.p[4] = fresatura;
            salvaParametri(riga);
        }
    };
    premi("cmdParametri");
    QCOMPARE(m_parametri->aperture, 1);
    QCOMPARE(m_parametri->ultimoChiamante, m_finestra.data());
    QVERIFY(apertaSenzaCalcolo);
    QCOMPARE(testo(7), costo);
    QCOMPARE(testo(35), totale);
}

// ---- Closing and the record -------------------------------------------------------------

void TestFrmLavorazioni::chiusura_data() {
    QTest::addColumn<bool>("ridotta"); // minimised, else maximised
    QTest::addColumn<QString>("come"); // a button, or "" for the close box
    for (bool ridotta : {true, false}) {
        const char* stato = ridotta ? "ridotta" : "ingrandita";
        QTest::addRow("%s, Annulla", stato) << ridotta << "Command9";
        QTest::addRow("%s, Conferma", stato) << ridotta << "Command8";
        QTest::addRow("%s, chiusura", stato) << ridotta << "";
    }
}

void TestFrmLavorazioni::chiusura() {
    QFETCH(bool, ridotta);
    QFETCH(QString, come);
    m_stato->CodiceModello = 5;
    if (ridotta)
        m_principale->showMinimized();
    else
        m_principale->showMaximized();
    apri();
    scrivi(testiEsempio());
    if (come.isEmpty())
        QVERIFY(m_finestra->close());
    else
        premi(qPrintable(come));
    QVERIFY(!m_finestra || !m_finestra->isVisible());
    eliminaChiuse();
    QVERIFY(!m_finestra);
    QCOMPARE(m_principale->windowState(), Qt::WindowNoState);
    QVERIFY(m_principale->isVisible());
    // Only Conferma stores and publishes.
    const bool conferma = come == QStringLiteral("Command8");
    QCOMPARE(m_db->righe("Lavorazioni"), conferma ? 1 : 0);
    QCOMPARE(m_stato->CostoLavorazione, conferma ? 275 : Intatto);
    QCOMPARE(m_stato->TotaliValidi, conferma);
}

void TestFrmLavorazioni::confermaSenzaCodice_data() {
    QTest::addColumn<int>("codice");
    QTest::newRow("0") << 0;
    QTest::newRow("negativo") << -3;
}

void TestFrmLavorazioni::confermaSenzaCodice() {
    QFETCH(int, codice);
    m_stato->CodiceModello = codice;
    apri();
    scrivi(testiEsempio());
    scrivi({{"txt4", "10"}, {"txt20", "9"}});
    premi("Command8");
    QVERIFY(!m_finestra || !m_finestra->isVisible());
    QCOMPARE(m_db->righe("Lavorazioni"), 0);
    QCOMPARE(m_stato->CostoLavorazione, 275.0);
    QCOMPARE(m_stato->VolCalcMatrice, 5.0);
    QCOMPARE(m_stato->VolCalcPunzone, 2.0);
    QCOMPARE(m_stato->VolGrezzoPunzone, 9.0);
    QCOMPARE(m_stato->VolGrezzoMatrice, 10.0);
    QVERIFY(m_stato->TotaliValidi);

    // Reopened: nothing stored, every field at "0", nothing published by the load.
    m_stato->VolGrezzoMatrice = m_stato->VolGrezzoPunzone = Intatto;
    eliminaChiuse();
    apri();
    for (int n = 1; n <= 35; ++n)
        QCOMPARE(testo(n), QStringLiteral("0"));
    QCOMPARE(m_stato->VolGrezzoMatrice, Intatto);
    QCOMPARE(m_stato->VolGrezzoPunzone, Intatto);
}

void TestFrmLavorazioni::dueConferme() {
    m_stato->CodiceModello = 4;
    m_db->sql("INSERT INTO Lavorazioni (codice, v1) VALUES (9, 1)"); // another model's row
    apri();
    scrivi(testiEsempio());
    premi("Command8");
    eliminaChiuse();
    apri();
    txt(15)->setText("3");
    premi("Command8");
    QCOMPARE(m_db->righe("Lavorazioni"), 2);
    QCOMPARE(m_db->sql("SELECT COUNT(*) FROM Lavorazioni WHERE codice = 4").value(0).toInt(), 1);
    QCOMPARE(m_db->sql("SELECT v15 FROM Lavorazioni WHERE codice = 4").value(0).toDouble(), 3.0);
    QCOMPARE(m_db->sql("SELECT v16 FROM Lavorazioni WHERE codice = 4").value(0).toDouble(), 90.0);
    QCOMPARE(m_db->sql("SELECT v35 FROM Lavorazioni WHERE codice = 4").value(0).toDouble(), 305.0);
    QCOMPARE(m_db->sql("SELECT v1 FROM Lavorazioni WHERE codice = 9").value(0).toDouble(), 1.0);
    QCOMPARE(m_stato->CostoLavorazione, 305.0);
}

void TestFrmLavorazioni::riaperturaMostraTestiSalvati() {
    QLocale::setDefault(italiano());
    m_stato->CodiceModello = 4;
    apri();
    scrivi(testiEsempio(true));
    scrivi({{"txt4", "10,25"}, {"txt5", "5,25"}, {"txt20", "3"}, {"txt21", "1"}});
    premi("cmdCalcola");
    const Testi confermati = Campi::leggi(m_finestra);
    premi("Command8");
    eliminaChiuse();

    // The rates change; the reopened sheet still shows what was confirmed.
    RigaParametri riga = parametriPredefiniti();
    riga.p[4] = 40;
    salvaParametri(riga);
    m_stato->VolGrezzoMatrice = m_stato->VolGrezzoPunzone = Intatto;
    apri();
    QCOMPARE(Campi::leggi(m_finestra), confermati);
    QCOMPARE(testo(7), QStringLiteral("140"));
    QCOMPARE(testo(13), QStringLiteral("0,5"));
    QCOMPARE(m_stato->VolGrezzoMatrice, 10.25);
    QCOMPARE(m_stato->VolGrezzoPunzone, 3.0);
    // The next calculation brings the results up to date.
    premi("cmdCalcola");
    QCOMPARE(testo(7), QStringLiteral("170"));
}

// ---- Failures ---------------------------------------------------------------------------

void TestFrmLavorazioni::nonNumero_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<int>("codice");
    QTest::addColumn<int>("campo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("pagina");
    QTest::addColumn<QString>("messaggio");
    const QLocale c = QLocale::c();
    QTest::newRow("lettere sul punzone") << c << "cmdCalcola" << 0 << 18 << "abc" << 1
                                         << "Il campo «% Vol Fresato» (\"Sgrossatura\", \"Lavorazioni "
                                            "punzone\") non contiene un numero: \"abc\" !";
    QTest::newRow("uno spazio") << c << "cmdCalcola" << 0 << 3 << " " << 0
                                << "Il campo «Profondità di fresatura» (\"Sgrossatura\", \"Lavorazioni "
                                   "matrice\") è vuoto: scrivere un numero !";
    QTest::newRow("punto in italiano") << italiano() << "cmdCalcola" << 0 << 12 << "7.5" << 0
                                       << "Il campo «Vol lavorato» (\"Trapanatura\", \"Lavorazioni "
                                          "matrice\") non contiene un numero: \"7.5\" !";
    QTest::newRow("acquisizione") << c << "Command7" << 0 << 5 << "abc" << 0
                                  << "Il campo «Vol lavorato» (\"Sgrossatura\", \"Lavorazioni matrice\") non "
                                     "contiene un numero: \"abc\" !";
    QTest::newRow("conferma, nel calcolo") << c << "Command8" << 5 << 32 << "x" << 1
                                           << "Il campo «Tempo (ore)» (\"Elettroerosione\", \"Lavorazioni "
                                              "punzone\") non contiene un numero: \"x\" !";
    QTest::newRow("conferma, solo da salvare") << c << "Command8" << 5 << 21 << "abc" << 1
                                               << "Il campo «Vol lavorato» (\"Sgrossatura\", \"Lavorazioni "
                                                  "punzone\") non contiene un numero: \"abc\" !";
    QTest::newRow("conferma, solo da pubblicare")
        << c << "Command8" << 0 << 20 << "abc" << 1
        << "Il campo «Vol del grezzo» (\"Sgrossatura\", \"Lavorazioni punzone\") non contiene un numero: "
           "\"abc\" !";
    QTest::newRow("conferma, grezzo matrice da pubblicare")
        << c << "Command8" << 0 << 4 << "?" << 0
        << "Il campo «Vol del grezzo» (\"Sgrossatura\", \"Lavorazioni "
           "matrice\") non contiene un numero: \"?\" !";
}

void TestFrmLavorazioni::nonNumero() {
    QFETCH(QLocale, locale);
    QFETCH(QString, pulsante);
    QFETCH(int, codice);
    QFETCH(int, campo);
    QFETCH(QString, testo);
    QFETCH(int, pagina);
    QFETCH(QString, messaggio);
    QLocale::setDefault(locale);
    m_stato->CodiceModello = codice;
    apri();
    scrivi(testiEsempio(locale != QLocale::c()));
    txt(campo)->setText(testo);
    schede()->setCurrentIndex(1 - pagina);
    m_messaggi->permettiAvvisi(true);
    premi(qPrintable(pulsante));
    QCOMPARE(m_messaggi->testi(), QStringList{messaggio});
    QCOMPARE(schede()->currentIndex(), pagina);
    QCOMPARE(m_finestra->focusWidget(), txt(campo));
    QCOMPARE(this->testo(campo), testo);
    // Nothing stored or published, and the sheet stays open.
    QVERIFY(m_finestra->isVisible());
    QCOMPARE(m_db->righe("Lavorazioni"), 0);
    QCOMPARE(m_stato->CostoLavorazione, Intatto);
    QCOMPARE(m_stato->VolCalcMatrice, Intatto);
    QCOMPARE(m_stato->VolGrezzoPunzone, Intatto);
    QVERIFY(!m_stato->TotaliValidi);
}

void TestFrmLavorazioni::parametriInutilizzabili_data() {
    QTest::addColumn<QString>("guasto");
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<Testi>("attesi");
    const QString assenti = QStringLiteral("Parametri non impostati: aprire «Parametri» e confermare !");
    const QString foratura =
        QStringLiteral("Il parametro %1 non è impostato: aprire «Parametri» e correggerlo !")
            .arg(Parametri::nomeLeggibile(10));
    QTest::newRow("nessuna riga") << "riga"
                                  << "cmdCalcola" << assenti << Testi{{"txt7", "0"}, {"txt35", "0"}};
    QTest::newRow("nessuna riga, conferma") << "riga"
                                            << "Command8" << assenti << Testi{{"txt35", "0"}};
    QTest::newRow("trapanatura vuota")
        << "p10"
        << "cmdCalcola" << foratura << Testi{{"txt7", "140"}, {"txt13", "0.5"}, {"txt14", "0"}};
    QTest::newRow("troppo grande")
        << "scala"
        << "cmdCalcola"
        << "Il risultato del campo «Costo totale lavorazione stampo» è troppo grande: "
           "controllare i valori !"
        << Testi{{"txt17", "1.5E+308"}, {"txt35", "0"}};
}

void TestFrmLavorazioni::parametriInutilizzabili() {
    QFETCH(QString, guasto);
    QFETCH(QString, pulsante);
    QFETCH(QString, messaggio);
    QFETCH(Testi, attesi);
    m_stato->CodiceModello = 5;
    if (guasto == QStringLiteral("riga"))
        m_db->sql("DELETE FROM Parametri");
    if (guasto == QStringLiteral("p10"))
        m_db->sql("UPDATE Parametri SET p10 = NULL");
    apri();
    scrivi(testiEsempio());
    if (guasto == QStringLiteral("scala"))
        scrivi({{"txt15", "5E+306"}, {"txt32", "5E+306"}});
    m_messaggi->permettiAvvisi(true);
    premi(qPrintable(pulsante));
    QCOMPARE(m_messaggi->prendi(), QStringList{messaggio});
    for (auto it = attesi.cbegin(); it != attesi.cend(); ++it)
        QCOMPARE(txt(it.key().mid(3).toInt())->text(), it.value());
    QVERIFY(m_finestra->isVisible());
    QCOMPARE(m_db->righe("Lavorazioni"), 0);
    QCOMPARE(m_stato->CostoLavorazione, Intatto);

    // Still usable: once the cause is gone the same button works.
    salvaParametri(parametriPredefiniti());
    scrivi(testiEsempio());
    m_messaggi->permettiAvvisi(false);
    premi(qPrintable(pulsante));
    QCOMPARE(m_stato->CostoLavorazione, pulsante == QStringLiteral("Command8") ? 275 : Intatto);
    if (m_finestra)
        QCOMPARE(testo(35), QStringLiteral("275"));
}

void TestFrmLavorazioni::salvataggioFallito() {
    OFFERTIX_SOLO_FILE(); // the failure is made in the file itself
    m_db->sql(
        "CREATE TRIGGER rifiuta BEFORE INSERT ON Lavorazioni BEGIN SELECT RAISE(ABORT, 'rifiutato'); END");
    m_stato->CodiceModello = 5;
    apri();
    scrivi(testiEsempio());
    m_messaggi->permettiAvvisi(true);
    premi("Command8");
    const QStringList testi = m_messaggi->testi();
    QCOMPARE(testi.size(), 1);
    QVERIFY2(testi[0].startsWith(QStringLiteral("Impossibile salvare le lavorazioni: ")),
             qPrintable(testi[0]));
    QVERIFY(m_finestra->isVisible());
    QCOMPARE(testo(35), QStringLiteral("275"));
    QCOMPARE(m_db->righe("Lavorazioni"), 0);
    QCOMPARE(m_stato->CostoLavorazione, Intatto);
    QCOMPARE(m_stato->VolGrezzoPunzone, Intatto);
    QVERIFY(!m_stato->TotaliValidi);
}

void TestFrmLavorazioni::caricamentoFallito() {
    m_stato->CodiceModello = 4;
    m_db->sql("DROP TABLE Lavorazioni");
    m_messaggi->permettiAvvisi(true);
    apri();
    const QStringList testi = m_messaggi->testi();
    QCOMPARE(testi.size(), 1);
    QVERIFY2(testi[0].startsWith(QStringLiteral("Impossibile leggere le lavorazioni del modello: ")),
             qPrintable(testi[0]));
    QCOMPARE(testo(1), QStringLiteral("0"));
    QCOMPARE(m_stato->VolGrezzoMatrice, Intatto);
}

QTEST_MAIN(TestFrmLavorazioni)
#include "test_frmlavorazioni.moc"
