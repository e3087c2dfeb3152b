// The quote summary window: its layout, the opening from the stored Totali row, the refresh from
// the published totals, the store of the eleven amounts as they stand, and what happens when an
// amount is not a number or the store fails.

#include "app/frmmain.h"
#include "core/statopreventivo.h"
#include "summary/frmcalcolo.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"
#include "tests/support/locali.h"
#include "ui/aspetto.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace offertix;

namespace {

QString nomeCampo(int n) {
    return QStringLiteral("txt%1").arg(n);
}

// The eight cost items of rows 1 to 8, then CostoAggiuntivi, as the sheets publish them.
void pubblica(StatoPreventivo& s, const QList<double>& voci) {
    s.CostoLavorazione = voci[0];
    s.CostoProgettazione = voci[1];
    s.CostoMateriali = voci[2];
    s.CostoPortastampo = voci[3];
    s.CostoNormalizzati = voci[4];
    s.CostoIniezione = voci[5];
    s.CostoCarrelli = voci[6];
    s.CostoTrattamenti = voci[7];
    s.CostoAggiuntivi = voci[8];
}

const QList<double> Esempio = {1000, 200, 300, 400, 50, 60, 70, 80, 100};

} // namespace

class TestFrmCalcolo : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aspetto();
    void righe_data();
    void righe();
    void titolo();

    void apertura_data();
    void apertura();
    void sceltoModelloPoiFoglioConfermato();
    void dopoNuovo_data();
    void dopoNuovo();
    void aggiornaNonToccaIlDatabase();
    void aggiornaTroppoGrande();

    void conferma_data();
    void conferma();
    void dueConfermeUnaRiga();
    void nonNumero_data();
    void nonNumero();
    void salvataggioFallito();
    void chiusuraNonMemorizza();
    void letturaFallita();

private:
    // A loaded window, shown, as the main window opens it.
    std::unique_ptr<frmCalcolo> apri();
    QLineEdit* campo(QWidget* f, int n) { return f->findChild<QLineEdit*>(nomeCampo(n)); }
    QStringList testi(QWidget* f);
    void memorizza(qint32 codice, const QList<std::optional<double>>& valori);
    QVariant colonna(qint32 codice, int n);

    std::unique_ptr<ArchivioTemporaneo> m_db;
    std::unique_ptr<StatoPreventivo> m_stato;
    std::unique_ptr<FintiMessaggi> m_messaggi;
};

void TestFrmCalcolo::init() {
    QLocale::setDefault(QLocale::c());
    m_db = std::make_unique<ArchivioTemporaneo>();
    // The current codes these cases use are models' codes, as the main window only offers stored
    // models: a store under a code whose model is gone is refused.
    m_db->sql(QStringLiteral("WITH RECURSIVE n(c) AS (SELECT -20 UNION ALL SELECT c + 1 FROM n WHERE c < 100) "
                             "INSERT INTO Modello (codice, descr) SELECT c, 'Modello ' || c FROM n WHERE c <> 0"));
    m_stato = std::make_unique<StatoPreventivo>();
    m_messaggi = std::make_unique<FintiMessaggi>();
    m_messaggi->permettiAvvisi(false);
}

void TestFrmCalcolo::cleanup() {
    m_messaggi.reset();
    m_stato.reset();
    m_db.reset();
    QLocale::setDefault(QLocale::c());
}

std::unique_ptr<frmCalcolo> TestFrmCalcolo::apri() {
    auto f = std::make_unique<frmCalcolo>(m_db->archivio(), *m_stato, *m_messaggi);
    f->carica();
    f->show();
    return f;
}

QStringList TestFrmCalcolo::testi(QWidget* f) {
    QStringList t;
    for (int n = 1; n <= 11; ++n)
        t << campo(f, n)->text();
    return t;
}

void TestFrmCalcolo::memorizza(qint32 codice, const QList<std::optional<double>>& valori) {
    Riga riga;
    for (int n = 1; n <= 11; ++n)
        riga.insert(QStringLiteral("v%1").arg(n), valori.value(n - 1));
    QVERIFY(m_db->archivio().salvaRiga(Foglio::Totali, codice, riga).ok());
}

QVariant TestFrmCalcolo::colonna(qint32 codice, int n) {
    const QVariantList v =
        m_db->sql(QStringLiteral("SELECT v%1 FROM Totali WHERE codice = ?").arg(n), {codice});
    return v.value(0);
}

void TestFrmCalcolo::aspetto() {
    frmCalcolo f(m_db->archivio(), *m_stato, *m_messaggi);
    QCOMPARE(f.objectName(), QStringLiteral("frmCalcolo"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Calcolo dei costi"));
    QVERIFY(f.isWindow());
    QCOMPARE(f.minimumSize(), Aspetto::dimensione(7050, 8235));
    QCOMPARE(f.maximumSize(), Aspetto::dimensione(7050, 8235));
    const Qt::WindowFlags flags = f.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    auto* modello = f.findChild<QLabel*>(QStringLiteral("Label20"));
    QVERIFY(modello);
    QCOMPARE(modello->text(), QStringLiteral("Modello:"));
    QCOMPARE(modello->pos(), QPoint(Aspetto::px(360), Aspetto::px(360)));
    QCOMPARE(modello->height(), Aspetto::px(255));
    // Whole, and clear of the title.
    QVERIFY(modello->sizeHint().width() <= modello->width());
    QVERIFY(modello->geometry().right() < Aspetto::px(1080));

    struct Pulsante {
        const char* nome;
        const char* testo;
        QRect posto;
    };
    for (const Pulsante& p :
         {Pulsante{"cmdAggiorna", "Aggiorna", Aspetto::rettangolo(2520, 7440, 2175, 615)},
          Pulsante{"Command8", "&Conferma", Aspetto::rettangolo(4800, 7440, 2055, 615)}}) {
        auto* b = f.findChild<QPushButton*>(QLatin1String(p.nome));
        QVERIFY2(b, p.nome);
        QCOMPARE(b->text(), QLatin1String(p.testo));
        QCOMPARE(b->geometry(), p.posto);
    }

    // The two lines run from 360 to 6600 under rows 8 and 9.
    const QList<QFrame*> linee = f.findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    QList<QRect> orizzontali;
    for (QFrame* l : linee)
        if (l->frameShape() == QFrame::HLine)
            orizzontali << l->geometry();
    QCOMPARE(orizzontali.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const int alto = i == 0 ? 4200 : 4920;
        QCOMPARE(orizzontali[i].left(), Aspetto::px(360));
        QCOMPARE(orizzontali[i].right() + 1, Aspetto::px(6600));
        QCOMPARE(orizzontali[i].top(), Aspetto::px(alto));
    }
    QCOMPARE(f.findChildren<QLineEdit*>().size(), 11);
}

void TestFrmCalcolo::righe_data() {
    QTest::addColumn<int>("riga");
    QTest::addColumn<int>("alto");
    QTest::addColumn<QString>("etichetta");
    QTest::addColumn<QString>("didascalia");
    QTest::addColumn<QString>("euro");
    QTest::newRow("1") << 1 << 960 << "Label38"
                       << "Costo lavorazione stampo"
                       << "Label33";
    QTest::newRow("2") << 2 << 1320 << "Label37"
                       << "Costo progettazione stampo"
                       << "Label32";
    QTest::newRow("3") << 3 << 1680 << "Label1"
                       << "Costo materiali stampo"
                       << "Label3";
    QTest::newRow("4") << 4 << 2040 << "Label5"
                       << "Costo portastampo"
                       << "Label4";
    QTest::newRow("5") << 5 << 2400 << "Label6"
                       << "Costo normalizzati"
                       << "Label7";
    QTest::newRow("6") << 6 << 2760 << "Label9"
                       << "Costo tipo iniezione"
                       << "Label8";
    QTest::newRow("7") << 7 << 3120 << "Label10"
                       << "Costo carrelli"
                       << "Label11";
    QTest::newRow("8") << 8 << 3480 << "Label2"
                       << "Costo trattamenti termici"
                       << "Label12";
    QTest::newRow("9") << 9 << 4440 << "Label13"
                       << "Costo totale stampo"
                       << "Label15";
    QTest::newRow("10") << 10 << 5280 << "Label14"
                        << "Costo aggiuntivi"
                        << "Label16";
    QTest::newRow("11") << 11 << 5640 << "Label17"
                        << "Costo totale compreso aggiuntivi"
                        << "Label19";
}

void TestFrmCalcolo::righe() {
    QFETCH(int, riga);
    QFETCH(int, alto);
    QFETCH(QString, etichetta);
    QFETCH(QString, didascalia);
    QFETCH(QString, euro);
    frmCalcolo f(m_db->archivio(), *m_stato, *m_messaggi);

    auto* l = f.findChild<QLabel*>(etichetta);
    QVERIFY(l);
    QCOMPARE(l->text(), didascalia);
    QCOMPARE(l->x(), Aspetto::px(360));
    QCOMPARE(l->y(), Aspetto::px(alto));
    // The caption is whole and ends before its field.
    QVERIFY2(l->sizeHint().width() <= l->width(), qPrintable(didascalia));
    QVERIFY(l->geometry().right() < Aspetto::px(3000));

    QLineEdit* c = campo(&f, riga);
    QVERIFY(c);
    QCOMPARE(c->geometry(), Aspetto::rettangolo(3000, alto, 1815, 285));
    QCOMPARE(c->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QVERIFY(!c->isReadOnly());
    QVERIFY(c->isEnabled());
    QVERIFY(c->text().isEmpty());

    auto* e = f.findChild<QLabel*>(euro);
    QVERIFY(e);
    QCOMPARE(e->text(), QStringLiteral("€"));
    QCOMPARE(e->geometry(), Aspetto::rettangolo(4920, alto, 495, 255));

    QCOMPARE(frmCalcolo::didascalia(nomeCampo(riga)), didascalia);
}

void TestFrmCalcolo::titolo() {
    m_stato->DescrModello = QStringLiteral("Coperchio <b>scatola</b> & base");
    auto f = apri();
    auto* t = f->findChild<QLabel*>(QStringLiteral("Label18"));
    QVERIFY(t);
    QCOMPARE(t->text(), m_stato->DescrModello);
    QCOMPARE(t->textFormat(), Qt::PlainText);
    QCOMPARE(t->pos(), QPoint(Aspetto::px(1080), Aspetto::px(240)));
    QCOMPARE(t->size(), t->sizeHint());
    QVERIFY(t->width() > Aspetto::px(2000)); // grown to the text, not left at a small default
    QCOMPARE(t->font().pointSizeF(), 18.0);
    QVERIFY(t->font().bold());
    QCOMPARE(t->palette().color(QPalette::WindowText), Aspetto::Blu);
}

void TestFrmCalcolo::apertura_data() {
    QTest::addColumn<int>("codice");
    QTest::addColumn<bool>("validi");
    QTest::addColumn<QStringList>("attesi");
    const QStringList vuoti(11, QString());
    const QStringList memorizzati{"1234,5", "200", "", "0", "0,1", "0", "0", "0", "1434,6", "", "1434,6"};
    QTest::newRow("modello scelto") << 7 << false << memorizzati;
    QTest::newRow("foglio confermato") << 7 << true << memorizzati;
    QTest::newRow("codice zero") << 0 << true << QStringList{"5", "", "", "", "", "", "", "", "5", "", "5"};
    QTest::newRow("senza riga") << 8 << true << vuoti;
    QTest::newRow("senza riga, scelto") << 8 << false << vuoti;
}

void TestFrmCalcolo::apertura() {
    QFETCH(int, codice);
    QFETCH(bool, validi);
    QFETCH(QStringList, attesi);
    QLocale::setDefault(italiano());
    memorizza(7, {1234.5, 200, std::nullopt, 0, 0.1, 0, 0, 0, 1434.6, std::nullopt, 1434.6});
    memorizza(0, {5, {}, {}, {}, {}, {}, {}, {}, 5, {}, 5});
    m_stato->CodiceModello = codice;
    m_stato->TotaliValidi = validi;
    pubblica(*m_stato, Esempio);

    auto f = apri();

    QCOMPARE(testi(f.get()), attesi);
    QCOMPARE(f->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->isEnabled(), validi);
    QVERIFY(m_messaggi->testi().isEmpty());
}

void TestFrmCalcolo::sceltoModelloPoiFoglioConfermato() {
    QLocale::setDefault(italiano());
    QVERIFY(m_db->archivio().salvaModello(Modello{7, QStringLiteral("Coperchio")}).ok());
    QVERIFY(m_db->archivio().salvaModello(Modello{9, QStringLiteral("Base")}).ok());
    memorizza(7, {10, 20, 30, 40, 50, 60, 70, 80.5, 360.5, 9, 369.5});
    pubblica(*m_stato, Esempio); // what the previous model's sheets left behind

    int aperture = 0;
    QPointer<frmCalcolo> aperta;
    FinestreMain finestre;
    finestre.calcolo = [&](QWidget* principale) -> QWidget* {
        ++aperture;
        auto* f = new frmCalcolo(m_db->archivio(), *m_stato, *m_messaggi, principale);
        f->carica();
        aperta = f;
        return f;
    };
    frmMain principale(m_db->archivio(), *m_stato, *m_messaggi, finestre);
    auto* codici = principale.findChild<QComboBox*>(QStringLiteral("cboCodice"));
    auto* command4 = principale.findChild<QPushButton*>(QStringLiteral("Command4"));
    QVERIFY(codici && command4);
    const int indice = codici->findText(QStringLiteral("7"));
    QVERIFY(indice >= 0);
    codici->setCurrentIndex(indice);
    emit codici->activated(indice);
    QCOMPARE(m_stato->CodiceModello, 7);
    QVERIFY(!m_stato->TotaliValidi);

    command4->click();
    QVERIFY(aperta);
    const QStringList memorizzati{"10", "20", "30", "40", "50", "60", "70", "80,5", "360,5", "9", "369,5"};
    QCOMPARE(testi(aperta), memorizzati);
    QVERIFY(!aperta->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->isEnabled());
    QCOMPARE(aperta->findChild<QLabel*>(QStringLiteral("Label18"))->text(), QStringLiteral("Coperchio"));

    // A sheet of this model is confirmed: its totals are current again. The open summary keeps
    // the state of its opening, and opening it again only brings it to the front.
    m_stato->TotaliValidi = true;
    command4->click();
    QCOMPARE(aperture, 1);
    QVERIFY(!aperta->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->isEnabled());

    aperta->close();
    QTRY_VERIFY(!aperta); // deleted when closed
    command4->click();
    QCOMPARE(aperture, 2);
    QVERIFY(aperta);
    QVERIFY(aperta->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->isEnabled());
    QCOMPARE(testi(aperta), memorizzati);
    QVERIFY(m_messaggi->testi().isEmpty());
}

void TestFrmCalcolo::dopoNuovo_data() {
    QTest::addColumn<bool>("pubblicati");
    QTest::addColumn<QString>("aggiuntivi");
    QTest::newRow("aggiuntivi del modello precedente") << true << "123,45";
    QTest::newRow("niente pubblicato dall'avvio") << false << "0";
}

void TestFrmCalcolo::dopoNuovo() {
    QFETCH(bool, pubblicati);
    QFETCH(QString, aggiuntivi);
    QLocale::setDefault(italiano());
    QVERIFY(m_db->archivio().salvaModello(Modello{7, QStringLiteral("Coperchio")}).ok());
    QPointer<frmCalcolo> aperta;
    FinestreMain finestre;
    finestre.calcolo = [&](QWidget* principale) -> QWidget* {
        auto* f = new frmCalcolo(m_db->archivio(), *m_stato, *m_messaggi, principale);
        f->carica();
        aperta = f;
        return f;
    };
    frmMain principale(m_db->archivio(), *m_stato, *m_messaggi, finestre);
    auto* codici = principale.findChild<QComboBox*>(QStringLiteral("cboCodice"));
    codici->setCurrentIndex(0);
    emit codici->activated(0);
    QVERIFY(!m_stato->TotaliValidi);
    if (pubblicati)
        pubblica(*m_stato, {1000, 200, 300, 400, 50, 60, 70, 80, 123.45});

    principale.findChild<QPushButton*>(QStringLiteral("cmdNuovo"))->click();
    principale.findChild<QPushButton*>(QStringLiteral("Command4"))->click();
    QVERIFY(aperta);
    auto* aggiorna = aperta->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"));
    QVERIFY(aggiorna->isEnabled());
    aggiorna->click();

    QStringList attesi(9, QStringLiteral("0"));
    attesi << aggiuntivi << aggiuntivi;
    QCOMPARE(testi(aperta), attesi);
    QVERIFY(m_messaggi->testi().isEmpty());
}

void TestFrmCalcolo::aggiornaNonToccaIlDatabase() {
    m_stato->CodiceModello = 7;
    memorizza(7, {1, 2, 3, 4, 5, 6, 7, 8, 36, 4, 40});
    pubblica(*m_stato, Esempio);
    auto f = apri();
    auto* aggiorna = f->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"));

    aggiorna->click();
    QCOMPARE(testi(f.get()),
             (QStringList{"1000", "200", "300", "400", "50", "60", "70", "80", "2160", "100", "2260"}));
    // Pressed again after an edit, it writes every amount again.
    campo(f.get(), 9)->setText(QStringLiteral("1"));
    m_stato->CostoAggiuntivi = 40;
    aggiorna->click();
    QCOMPARE(campo(f.get(), 9)->text(), QStringLiteral("2160"));
    QCOMPARE(campo(f.get(), 11)->text(), QStringLiteral("2200"));

    QCOMPARE(m_db->righe(QStringLiteral("Totali")), 1);
    for (int n = 1; n <= 11; ++n)
        QCOMPARE(colonna(7, n).toDouble(), (QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 36, 4, 40}[n - 1]));
    QVERIFY(f->isVisible());
}

void TestFrmCalcolo::aggiornaTroppoGrande() {
    pubblica(*m_stato, {1e308, 1e308, 0, 0, 0, 0, 0, 0, 0});
    auto f = apri();
    m_messaggi->permettiAvvisi(true);
    f->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->click();
    QCOMPARE(m_messaggi->testi().size(), 1);
    QVERIFY2(m_messaggi->testi()[0].contains(QStringLiteral("«Costo totale stampo»")),
             qPrintable(m_messaggi->testi()[0]));
    QCOMPARE(campo(f.get(), 1)->text(), QStringLiteral("1E+308"));
    QCOMPARE(f->focusWidget(), campo(f.get(), 9));
    QCOMPARE(m_db->righe(QStringLiteral("Totali")), 0);
}

void TestFrmCalcolo::conferma_data() {
    QTest::addColumn<int>("codice");
    QTest::addColumn<bool>("aggiorna");
    QTest::addColumn<QStringList>("modifiche"); // "txtN=text", applied after the refresh
    QTest::addColumn<QStringList>("attesi");    // txt1 .. txt11 when opened again; empty = NULL in the file
    QTest::newRow("txt10 a mano") << 7 << true << QStringList{"txt10=150,5"}
                                  << QStringList{"1000", "200", "300",  "400",   "50",  "60",
                                                 "70",   "80",  "2160", "150,5", "2260"};
    QTest::newRow("codice zero") << 0 << true << QStringList{}
                                 << QStringList{"1000", "200", "300",  "400", "50",  "60",
                                                "70",   "80",  "2160", "100", "2260"};
    QTest::newRow("campi svuotati") << 7 << true << QStringList{"txt2=", "txt11="}
                                    << QStringList{"1000", "",   "300",  "400", "50", "60",
                                                   "70",   "80", "2160", "100", ""};
    QTest::newRow("senza aggiornare") << 7 << false << QStringList{"txt1=12,25", "txt9= 12,250 "}
                                      << QStringList{"12,25", "", "", "", "", "", "", "", "12,25", "", ""};
    QTest::newRow("codice negativo") << -3 << true << QStringList{"txt8=0,1"}
                                     << QStringList{"1000", "200", "300",  "400", "50",  "60",
                                                    "70",   "0,1", "2160", "100", "2260"};
}

void TestFrmCalcolo::conferma() {
    QFETCH(int, codice);
    QFETCH(bool, aggiorna);
    QFETCH(QStringList, modifiche);
    QFETCH(QStringList, attesi);
    QLocale::setDefault(italiano());
    m_stato->CodiceModello = codice;
    m_stato->DescrModello = QStringLiteral("Coperchio");
    pubblica(*m_stato, Esempio);
    const StatoPreventivo prima = *m_stato;

    auto f = apri();
    if (aggiorna)
        f->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->click();
    for (const QString& m : modifiche) {
        const qsizetype uguale = m.indexOf(QLatin1Char('='));
        f->findChild<QLineEdit*>(m.left(uguale))->setText(m.mid(uguale + 1));
    }
    f->findChild<QPushButton*>(QStringLiteral("Command8"))->click();

    QVERIFY(!f->isVisible());
    QVERIFY(m_messaggi->testi().isEmpty());
    QCOMPARE(m_db->righe(QStringLiteral("Totali")), 1);
    QCOMPARE(m_db->sql(QStringLiteral("SELECT codice FROM Totali")).value(0).toInt(), codice);
    for (int n = 1; n <= 11; ++n) {
        const QVariant memorizzato = colonna(codice, n);
        if (attesi[n - 1].isEmpty()) {
            QVERIFY2(memorizzato.isNull(), qPrintable(nomeCampo(n)));
        } else {
            bool ok = false;
            const double numero = italiano().toDouble(attesi[n - 1], &ok);
            QVERIFY(ok);
            QCOMPARE(memorizzato.toDouble(), numero);
        }
    }
    // The summary publishes nothing.
    QCOMPARE(m_stato->TotaliValidi, prima.TotaliValidi);
    QCOMPARE(m_stato->CostoAggiuntivi, prima.CostoAggiuntivi);
    QCOMPARE(m_stato->CodiceModello, prima.CodiceModello);

    // Opened again while the code is the same, it shows what was stored; an empty field stays empty.
    m_stato->TotaliValidi = false;
    auto diNuovo = apri();
    QCOMPARE(testi(diNuovo.get()), attesi);
}

void TestFrmCalcolo::dueConfermeUnaRiga() {
    m_stato->CodiceModello = 4;
    memorizza(5, {9, 9, 9, 9, 9, 9, 9, 9, 72, 0, 72}); // another model's row stays as it is
    pubblica(*m_stato, Esempio);
    {
        auto f = apri();
        f->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->click();
        f->findChild<QPushButton*>(QStringLiteral("Command8"))->click();
        QVERIFY(!f->isVisible());
    }
    {
        auto f = apri();
        QCOMPARE(campo(f.get(), 11)->text(), QStringLiteral("2260"));
        campo(f.get(), 1)->setText(QStringLiteral("1500"));
        f->findChild<QPushButton*>(QStringLiteral("Command8"))->click();
        QVERIFY(!f->isVisible());
    }
    QCOMPARE(m_db->righe(QStringLiteral("Totali")), 2);
    QCOMPARE(m_db->sql(QStringLiteral("SELECT COUNT(*) FROM Totali WHERE codice = 4")).value(0).toInt(), 1);
    QCOMPARE(colonna(4, 1).toDouble(), 1500.0);
    QCOMPARE(colonna(4, 11).toDouble(), 2260.0);
    QCOMPARE(colonna(5, 1).toDouble(), 9.0);
}

void TestFrmCalcolo::nonNumero_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("riga");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("didascalia");
    QTest::newRow("punto in italiano") << italiano() << 3 << "7.8"
                                       << "Costo materiali stampo";
    QTest::newRow("migliaia") << italiano() << 9 << "2.160"
                              << "Costo totale stampo";
    QTest::newRow("lettere") << QLocale::c() << 11 << "duemila"
                             << "Costo totale compreso aggiuntivi";
    QTest::newRow("spazi") << QLocale::c() << 1 << "  "
                           << "Costo lavorazione stampo";
}

void TestFrmCalcolo::nonNumero() {
    QFETCH(QLocale, locale);
    QFETCH(int, riga);
    QFETCH(QString, testo);
    QFETCH(QString, didascalia);
    QLocale::setDefault(locale);
    m_stato->CodiceModello = 7;
    memorizza(7, {1, 2, 3, 4, 5, 6, 7, 8, 36, 4, 40});
    pubblica(*m_stato, Esempio);
    auto f = apri();
    f->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->click();
    campo(f.get(), riga)->setText(testo);
    const QStringList mostrati = testi(f.get());

    m_messaggi->permettiAvvisi(true);
    f->findChild<QPushButton*>(QStringLiteral("Command8"))->click();

    QCOMPARE(m_messaggi->testi().size(), 1);
    QVERIFY2(m_messaggi->testi()[0].contains(QStringLiteral("«%1»").arg(didascalia)),
             qPrintable(m_messaggi->testi()[0]));
    QVERIFY(f->isVisible());
    QCOMPARE(f->focusWidget(), campo(f.get(), riga));
    QCOMPARE(testi(f.get()), mostrati);
    // Nothing of the row was written: the stored amounts are the old ones.
    QCOMPARE(m_db->righe(QStringLiteral("Totali")), 1);
    for (int n = 1; n <= 11; ++n)
        QCOMPARE(colonna(7, n).toDouble(), (QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 36, 4, 40}[n - 1]));
}

void TestFrmCalcolo::salvataggioFallito() {
    OFFERTIX_SOLO_FILE(); // the failure is made in the file itself
    m_stato->CodiceModello = 7;
    pubblica(*m_stato, Esempio);
    m_db->sql(QStringLiteral("CREATE TRIGGER blocca BEFORE INSERT ON Totali "
                             "BEGIN SELECT RAISE(ABORT, 'tabella bloccata'); END"));
    auto f = apri();
    f->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->click();
    const QStringList mostrati = testi(f.get());

    m_messaggi->permettiAvvisi(true);
    f->findChild<QPushButton*>(QStringLiteral("Command8"))->click();

    QCOMPARE(m_messaggi->testi().size(), 1);
    const QString messaggio = m_messaggi->testi()[0];
    QVERIFY2(messaggio.startsWith(QStringLiteral("Impossibile salvare")), qPrintable(messaggio));
    QVERIFY2(messaggio.contains(QStringLiteral("tabella bloccata")), qPrintable(messaggio));
    QVERIFY(f->isVisible());
    QCOMPARE(testi(f.get()), mostrati);
    QCOMPARE(m_db->righe(QStringLiteral("Totali")), 0);
}

void TestFrmCalcolo::chiusuraNonMemorizza() {
    m_stato->CodiceModello = 7;
    pubblica(*m_stato, Esempio);
    auto f = apri();
    f->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->click();
    QVERIFY(f->close());
    QVERIFY(!f->isVisible());
    QCOMPARE(m_db->righe(QStringLiteral("Totali")), 0);
    QVERIFY(m_messaggi->testi().isEmpty());
}

void TestFrmCalcolo::letturaFallita() {
    m_stato->CodiceModello = 7;
    m_stato->TotaliValidi = true;
    m_db->sql(QStringLiteral("DROP TABLE Totali"));
    m_messaggi->permettiAvvisi(true);
    auto f = apri();
    QCOMPARE(m_messaggi->testi().size(), 1);
    QVERIFY2(m_messaggi->testi()[0].startsWith(QStringLiteral("Impossibile leggere il riepilogo")),
             qPrintable(m_messaggi->testi()[0]));
    QCOMPARE(testi(f.get()), QStringList(11, QString()));
    QVERIFY(f->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->isEnabled());
}

QTEST_MAIN(TestFrmCalcolo)
#include "test_frmcalcolo.moc"
