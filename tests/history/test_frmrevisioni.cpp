// The windows of a model's history, opened from the register: the list of revisions, a
// revision's summary read-only (it cannot store), the comparison with the previous revision,
// the actual costs with their differences in an Italian and a C session, and the register's
// column of the last revision's difference.

#include "core/parametri.h"
#include "history/frmconfronto.h"
#include "history/frmconsuntivo.h"
#include "history/frmrevisione.h"
#include "history/frmrevisioni.h"
#include "register/elencomodelli.h"
#include "register/frmelenco.h"
#include "summary/frmcalcolo.h"
#include "tests/history/preventivoprova.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"
#include "tests/support/locali.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace offertix;

namespace {

// A set-up step that must work, or the test cannot start.
template <class E> void riuscito(const E& esito) {
    if (!esito)
        qFatal("preparazione: %s", qPrintable(esito.errore()));
}

// A model with two revisions: the design rate raised between them.
struct Banco {
    ArchivioTemporaneo db;
    FintiMessaggi messaggi;
    Prova::Preventivo primo, secondo;

    Banco() {
        Archivio& a = db.archivio();
        riuscito(a.salvaModello({5, QStringLiteral("Coperchio bordo rinforzato")}));
        RigaParametri p = Parametri::predefiniti();
        riuscito(a.salvaParametri(p));
        primo =
            Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), Prova::costiTipici(), p);
        if (!Prova::conferma(a, 5, primo))
            qFatal("preparazione: la prima conferma");
        p.p[20] = 42.5;
        riuscito(a.salvaParametri(p));
        secondo =
            Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), Prova::costiTipici(), p);
        if (!Prova::conferma(a, 5, secondo))
            qFatal("preparazione: la seconda conferma");
    }

    // What the file holds of the model's quote, to tell that nothing was stored.
    QVariantList impronta() const {
        return db.sql(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM Revisioni) || '/' || (SELECT COUNT(*) FROM Totali) "
                           "|| '/' || (SELECT v11 FROM Totali WHERE codice = 5) || '/' || (SELECT COUNT(*) "
                           "FROM Conferme) || '/' || (SELECT data FROM Conferme WHERE codice = 5)"));
    }
};

QString testo(const QWidget* w, const char* nome) {
    if (const auto* l = w->findChild<QLabel*>(QLatin1String(nome)))
        return l->text();
    if (const auto* e = w->findChild<QLineEdit*>(QLatin1String(nome)))
        return e->text();
    return QStringLiteral("(manca %1)").arg(QLatin1String(nome));
}

} // namespace

class TestFrmRevisioni : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }
    void elencoDelleRevisioni();
    void revisioneDiSolaLettura();
    void confrontoConLaPrecedente();
    void consuntivo_data();
    void consuntivo();
    void consuntivoNonNumero();
    void confrontoImporti_data();
    void confrontoImporti();
    void importoLetto_data();
    void importoLetto();
    void consuntivoComeMostrato_data();
    void consuntivoComeMostrato();
};

void TestFrmRevisioni::elencoDelleRevisioni() {
    Banco b;
    QLocale::setDefault(italiano());
    frmElenco elenco(b.db.archivio(), b.messaggi);
    elenco.selezionaCodice(5);
    frmRevisioni* r = elenco.revisioni();
    QVERIFY(r);
    QCOMPARE(r->objectName(), QStringLiteral("frmRevisioni"));
    auto* t = r->findChild<QTableWidget*>(QStringLiteral("tblRevisioni"));
    QVERIFY(t);
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(t->item(1, 0)->text(), QStringLiteral("2"));
    QCOMPARE(t->item(1, 2)->text(), Archivio::utenteDiSistema());
    const double v1 = *b.primo.totali.value(QStringLiteral("v11"));
    const double v2 = *b.secondo.totali.value(QStringLiteral("v11"));
    QVERIFY(v2 > v1);
    QCOMPARE(t->item(1, 3)->text(), italiano().toString(v2, 'f', 2));
    QCOMPARE(t->item(0, 4)->text(), QString());
    QCOMPARE(t->item(1, 4)->text(), QStringLiteral("+") + italiano().toString(v2 - v1, 'f', 2));
    // The last revision is chosen; with none chosen the buttons say so.
    QCOMPARE(r->numeroScelto(), 2);
    t->clearSelection();
    t->setCurrentCell(-1, -1);
    QVERIFY(!r->apri());
    QCOMPARE(b.messaggi.prendi(), QStringList{QStringLiteral("Seleziona una revisione !")});
    // Without a chosen model the register says so too.
    frmElenco vuoto(b.db.archivio(), b.messaggi);
    QVERIFY(!vuoto.revisioni());
    QCOMPARE(b.messaggi.prendi(), QStringList{QStringLiteral("Seleziona un modello !")});
}

void TestFrmRevisioni::revisioneDiSolaLettura() {
    Banco b;
    frmRevisioni r(b.db.archivio(), b.messaggi, 5, QStringLiteral("Coperchio bordo rinforzato"), {});
    r.scegli(1);
    frmRevisione* f = r.apri();
    QVERIFY(f);
    QCOMPARE(f->objectName(), QStringLiteral("frmRevisione"));
    QVERIFY(f->windowTitle().startsWith(QStringLiteral("Rev. 1 del ")));
    QCOMPARE(f->windowTitle(), frmRevisione::titolo(r.revisioni().at(0)));
    QCOMPARE(testo(f, "Label18"), QStringLiteral("Coperchio bordo rinforzato"));
    for (int n = 1; n <= 11; ++n)
        QCOMPARE(testo(f, qPrintable(QStringLiteral("txt%1").arg(n))),
                 Numeri::mostra(*b.primo.totali.value(QStringLiteral("v%1").arg(n))).value());
    // The amounts of revision 1, not the current ones.
    QVERIFY(testo(f, "txt11") != Numeri::mostra(*b.secondo.totali.value(QStringLiteral("v11"))).value());

    const QVariantList prima = b.impronta();
    auto* conferma = f->findChild<QPushButton*>(QStringLiteral("Command8"));
    auto* aggiorna = f->findChild<QPushButton*>(QStringLiteral("cmdAggiorna"));
    QVERIFY(conferma && aggiorna);
    QVERIFY(!conferma->isEnabled());
    QVERIFY(!aggiorna->isEnabled());
    auto* campo = f->findChild<QLineEdit*>(QStringLiteral("txt1"));
    QVERIFY(campo->isReadOnly());
    const QString letto = campo->text();
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    campo->setFocus();
    QTest::keyClicks(campo, QStringLiteral("99"));
    QCOMPARE(campo->text(), letto);
    // Every way to the store: the button, Enter, the confirm path itself.
    conferma->click();
    QTest::keyClick(campo, Qt::Key_Return);
    f->conferma();
    QCOMPARE(b.impronta(), prima);
    QVERIFY(b.messaggi.testi().isEmpty());
    QCOMPARE(b.db.archivio().revisioni(5)->size(), 2);
}

void TestFrmRevisioni::confrontoConLaPrecedente() {
    Banco b;
    QLocale::setDefault(italiano());
    frmElenco elenco(b.db.archivio(), b.messaggi);
    elenco.selezionaCodice(5);
    frmRevisioni* r = elenco.revisioni();
    QVERIFY(r);
    r->scegli(1);
    QVERIFY(!r->confronta());
    QCOMPARE(b.messaggi.prendi(),
             QStringList{QStringLiteral("La revisione 1 è la prima: non ce n'è una precedente !")});
    r->scegli(2);
    frmConfronto* c = r->confronta();
    QVERIFY(c);
    auto* t = c->findChild<QTableWidget*>(QStringLiteral("tblConfronto"));
    QVERIFY(t);
    QMap<QString, QStringList> righe;
    for (int i = 0; i < t->rowCount(); ++i)
        righe.insert(t->item(i, 0)->data(Qt::UserRole).toString(),
                     {t->item(i, 0)->text(), t->item(i, 1)->text(), t->item(i, 2)->text()});
    // The rate, named as the parameter sheet names it, old and new in the user's form.
    QCOMPARE(righe.value(QStringLiteral("Parametri.p21")),
             (QStringList{QStringLiteral("Parametri: ") + Parametri::nomeLeggibile(21), QStringLiteral("35"),
                          QStringLiteral("42,5")}));
    // The design cost it moved, with the caption of its field on its sheet.
    QCOMPARE(righe.value(QStringLiteral("Costi.v2")).value(0),
             QStringLiteral("Costi aggiuntivi: Progettazione, Costo progettazione"));
    QCOMPARE(righe.value(QStringLiteral("Costi.v2")).value(1), QStringLiteral("350"));
    QCOMPARE(righe.value(QStringLiteral("Costi.v2")).value(2), QStringLiteral("425"));
    QVERIFY(righe.contains(QStringLiteral("Totali.v11")));
    // Nothing that stayed the same.
    for (const QString& k : righe.keys())
        QVERIFY2(k.startsWith(QLatin1String("Parametri.")) || k.startsWith(QLatin1String("Costi.")) ||
                     k.startsWith(QLatin1String("Totali.")),
                 qPrintable(k));
    QCOMPARE(righe.keys().filter(QStringLiteral("Parametri.")).size(), 1);
    QCOMPARE(testo(c, "lblConfronto"),
             QStringLiteral("Valori cambiati fra le due revisioni: %1.").arg(t->rowCount()));
    QCOMPARE(t->horizontalHeaderItem(1)->text(), frmRevisione::titolo(r->revisioni().at(0)));
}

void TestFrmRevisioni::consuntivo_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("lavorazione"); // actual of line 1, as typed
    QTest::addColumn<QString>("totale");      // actual of line 11, as typed ("" for none)
    QTest::addColumn<double>("effettivo1");
    QTest::addColumn<QString>("percentuale1");
    QTest::newRow("C") << QLocale::c() << QStringLiteral("2500.5") << QString() << 2500.5
                       << QStringLiteral("%1 %");
    QTest::newRow("italiano") << italiano() << QStringLiteral("2500,5") << QString() << 2500.5
                              << QStringLiteral("%1 %");
    QTest::newRow("italiano, con il totale") << italiano() << QStringLiteral("2500,5")
                                             << QStringLiteral("9000") << 2500.5 << QStringLiteral("%1 %");
}

void TestFrmRevisioni::consuntivo() {
    QFETCH(QLocale, locale);
    QFETCH(QString, lavorazione);
    QFETCH(QString, totale);
    QFETCH(double, effettivo1);
    QFETCH(QString, percentuale1);
    QLocale::setDefault(locale);
    Banco b;
    frmElenco elenco(b.db.archivio(), b.messaggi);
    elenco.selezionaCodice(5);
    frmRevisioni* r = elenco.revisioni();
    QVERIFY(r);
    frmConsuntivo* c = r->consuntivo();
    QVERIFY(c);
    const Riga& q = b.secondo.totali;
    const double p1 = *q.value(QStringLiteral("v1"));
    QCOMPARE(testo(c, "lblPreventivo1"), locale.toString(p1, 'f', 2));
    c->findChild<QLineEdit*>(QStringLiteral("txt1"))->setText(lavorazione);
    c->findChild<QLineEdit*>(QStringLiteral("txt11"))->setText(totale);
    // The differences follow what is typed.
    QCOMPARE(testo(c, "lblDifferenza1"), locale.toString(effettivo1 - p1, 'f', 2));
    QCOMPARE(testo(c, "lblPercentuale1"),
             percentuale1.arg(locale.toString((effettivo1 - p1) / p1 * 100, 'f', 1)));
    QCOMPARE(testo(c, "lblDifferenza2"), QString());
    double differenzaTotale = effettivo1 - p1;
    if (!totale.isEmpty()) {
        const double p11 = *q.value(QStringLiteral("v11"));
        differenzaTotale = locale.toDouble(totale) - p11;
        QCOMPARE(testo(c, "lblPreventivoTotale"), locale.toString(p11, 'f', 2));
    } else {
        QCOMPARE(testo(c, "lblPreventivoTotale"), locale.toString(p1, 'f', 2));
    }
    QCOMPARE(testo(c, "lblDifferenzaTotale"), locale.toString(differenzaTotale, 'f', 2));

    // Escape keeps what was typed; Enter in a field confirms.
    c->show();
    QVERIFY(QTest::qWaitForWindowExposed(c));
    auto* primo = c->findChild<QLineEdit*>(QStringLiteral("txt1"));
    primo->setFocus();
    QTest::keyClick(primo, Qt::Key_Escape);
    QVERIFY(c->isVisible());
    QCOMPARE(primo->text(), lavorazione);
    QPointer<frmConsuntivo> chiusa(c);
    QTest::keyClick(primo, Qt::Key_Return);
    QTRY_VERIFY(!chiusa || !chiusa->isVisible());
    const auto salvato = b.db.archivio().caricaConsuntivo(5, 2);
    QVERIFY(salvato && salvato->has_value());
    QCOMPARE((*salvato)->value(QStringLiteral("v1")), std::optional<double>(effettivo1));
    QCOMPARE((*salvato)->value(QStringLiteral("v2")), std::optional<double>());
    QVERIFY(b.messaggi.testi().isEmpty());

    // The revision list and the register show the difference of the last revision.
    auto* t = r->findChild<QTableWidget*>(QStringLiteral("tblRevisioni"));
    const QString segno = differenzaTotale > 0 ? QStringLiteral("+") : QString();
    QVERIFY2(t->item(1, 5)->text().startsWith(segno + locale.toString(differenzaTotale, 'f', 2)),
             qPrintable(t->item(1, 5)->text()));
    const ElencoModelli& m = elenco.modello();
    const int riga = m.rigaDi(5);
    QCOMPARE(m.headerData(ElencoModelli::Consuntivo, Qt::Horizontal).toString(),
             QStringLiteral("Scostamento consuntivo"));
    QCOMPARE(m.data(m.index(riga, ElencoModelli::Consuntivo)).toString(),
             locale.toString(differenzaTotale, 'f', 2));

    // Opened again, the window shows what was stored, in the user's form.
    frmConsuntivo* ancora = r->consuntivo();
    QCOMPARE(testo(ancora, "txt1"), Numeri::mostra(effettivo1).value());
    ancora->close();
}

void TestFrmRevisioni::consuntivoNonNumero() {
    QLocale::setDefault(italiano());
    Banco b;
    frmRevisioni r(b.db.archivio(), b.messaggi, 5, QStringLiteral("Coperchio"), {});
    frmConsuntivo* c = r.consuntivo();
    QVERIFY(c);
    c->findChild<QLineEdit*>(QStringLiteral("txt1"))->setText(QStringLiteral("100"));
    // A point in an Italian session is no decimal separator: told, never read as 25.
    c->findChild<QLineEdit*>(QStringLiteral("txt3"))->setText(QStringLiteral("2.5"));
    QVERIFY(!c->conferma());
    QCOMPARE(
        b.messaggi.prendi(),
        QStringList{QStringLiteral("Il campo «Costo materiali stampo» non contiene un numero: \"2.5\" !")});
    QCOMPARE(b.db.righe(QStringLiteral("Consuntivi")), 0);
    QVERIFY(c->isVisible());
    QCOMPARE(testo(c, "txt3"), QStringLiteral("2.5"));
}

void TestFrmRevisioni::confrontoImporti_data() {
    QTest::addColumn<QLocale>("locale");
    // An amount of two decimals with its thousands grouped as the locale's display groups them.
    QTest::addColumn<QString>("forma");
    QTest::newRow("C") << QLocale::c() << QStringLiteral("^-?\\d+\\.\\d\\d$");
    QTest::newRow("italiano") << italiano() << QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d\\d$");
}

void TestFrmRevisioni::confrontoImporti() {
    QFETCH(QLocale, locale);
    QFETCH(QString, forma);
    QLocale::setDefault(locale);
    Banco b;
    frmRevisioni r(b.db.archivio(), b.messaggi, 5, QStringLiteral("Coperchio"), {});
    r.scegli(2);
    frmConfronto* c = r.confronta();
    QVERIFY(c);
    auto* t = c->findChild<QTableWidget*>(QStringLiteral("tblConfronto"));
    QVERIFY(t);
    const QRegularExpression importo(forma);
    int importi = 0;
    for (int i = 0; i < t->rowCount(); ++i) {
        const QString chiave = t->item(i, 0)->data(Qt::UserRole).toString();
        if (!chiave.startsWith(QLatin1String("Totali.")))
            continue;
        const QString colonna = chiave.mid(7);
        const std::optional<double> vecchio = b.primo.totali.value(colonna);
        const std::optional<double> nuovo = b.secondo.totali.value(colonna);
        QVERIFY(vecchio && nuovo);
        // The summary's amounts as the list of revisions shows them: money, two decimals.
        QCOMPARE(t->item(i, 1)->text(), locale.toString(*vecchio, 'f', 2));
        QCOMPARE(t->item(i, 2)->text(), locale.toString(*nuovo, 'f', 2));
        QVERIFY2(importo.match(t->item(i, 2)->text()).hasMatch(), qPrintable(t->item(i, 2)->text()));
        ++importi;
    }
    QVERIFY(importi > 0);
    // The total is over a thousand, so its groups show in Italian.
    const double totale = *b.secondo.totali.value(QStringLiteral("v11"));
    QVERIFY(totale >= 1000);
    c->close();
}

void TestFrmRevisioni::importoLetto_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("numero");
    QTest::addColumn<double>("valore");
    const QLocale it = italiano();
    const QLocale c = QLocale::c();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("it: gruppi") << it << "1.150.000" << true << 1150000.0;
    QTest::newRow("it: un gruppo") << it << "1.150" << true << 1150.0;
    QTest::newRow("it: come mostrato") << it << "1.200.640,00" << true << 1200640.0;
    QTest::newRow("it: gruppi e decimali") << it << " 1.150.000,5 " << true << 1150000.5;
    QTest::newRow("it: negativo") << it << "-1.200,25" << true << -1200.25;
    QTest::newRow("it: senza gruppi") << it << "1150000" << true << 1150000.0;
    QTest::newRow("it: virgola decimale") << it << "1,5" << true << 1.5;
    QTest::newRow("it: punto non decimale") << it << "2.5" << false << 0.0;
    QTest::newRow("it: gruppo di due") << it << "1.15.000" << false << 0.0;
    QTest::newRow("it: gruppo dopo quattro cifre") << it << "1150.000" << false << 0.0;
    QTest::newRow("it: forma inglese") << it << "1,150,000.50" << false << 0.0;
    QTest::newRow("it: testo") << it << "mille" << false << 0.0;
    QTest::newRow("it: vuoto") << it << "  " << false << 0.0;
    QTest::newRow("C: senza gruppi") << c << "1150000.5" << true << 1150000.5;
    QTest::newRow("C: punto decimale") << c << "1.150" << true << 1.15;
    // The C display never groups: a comma is no separator it wrote.
    QTest::newRow("C: virgola") << c << "1,150" << false << 0.0;
    QTest::newRow("C: virgola decimale") << c << "1,5" << false << 0.0;
    QTest::newRow("C: gruppi italiani") << c << "1.150.000" << false << 0.0;
    QTest::newRow("en_US: gruppi") << us << "1,200,640.00" << true << 1200640.0;
    QTest::newRow("en_US: gruppo di uno") << us << "1,5" << false << 0.0;
}

void TestFrmRevisioni::importoLetto() {
    QFETCH(QLocale, locale);
    QFETCH(QString, testo);
    QFETCH(bool, numero);
    QFETCH(double, valore);
    QLocale::setDefault(locale);
    const auto letto = frmConsuntivo::leggi(testo);
    QCOMPARE(letto.has_value(), numero);
    if (numero)
        QCOMPARE(*letto, valore);
    // Whatever the window shows reads back as the amount shown.
    for (const double v : {1200640.0, 1354483.2, -0.5, 999.99})
        QCOMPARE(frmConsuntivo::leggi(frmConsuntivo::importo(v)), std::optional<double>(v));
}

void TestFrmRevisioni::consuntivoComeMostrato_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("grande");    // 1150000 as typed
    QTest::addColumn<QString>("sbagliato"); // no number in that locale
    QTest::addColumn<QString>("giusto");    // 1000.5 as typed
    QTest::newRow("italiano") << italiano() << "1.150.000"
                              << "1.15.000"
                              << "1.000,50";
    // The C display shows no groups: a comma is refused rather than guessed.
    QTest::newRow("C") << QLocale::c() << "1150000"
                       << "1,150"
                       << "1000.50";
}

void TestFrmRevisioni::consuntivoComeMostrato() {
    QFETCH(QLocale, locale);
    QFETCH(QString, grande);
    QFETCH(QString, sbagliato);
    QFETCH(QString, giusto);
    QLocale::setDefault(locale);
    Banco b;
    frmRevisioni r(b.db.archivio(), b.messaggi, 5, QStringLiteral("Coperchio"), {});
    frmConsuntivo* c = r.consuntivo();
    QVERIFY(c);
    auto* primo = c->findChild<QLineEdit*>(QStringLiteral("txt1"));
    auto* secondo = c->findChild<QLineEdit*>(QStringLiteral("txt2"));
    const QColor normale = secondo->palette().color(QPalette::Text);
    const double p1 = *b.secondo.totali.value(QStringLiteral("v1"));
    const double p2 = *b.secondo.totali.value(QStringLiteral("v2"));
    // An amount typed with its groups, as the window itself shows amounts.
    primo->setText(grande);
    QCOMPARE(testo(c, "lblDifferenza1"), locale.toString(1150000 - p1, 'f', 2));
    QCOMPARE(testo(c, "lblConsuntivoTotale"), locale.toString(1150000.0, 'f', 2));

    // A line that does not read is marked at once and the total does not leave it out.
    secondo->setText(sbagliato);
    QCOMPARE(secondo->text(), sbagliato);
    QCOMPARE(secondo->palette().color(QPalette::Text), QColor(255, 0, 0));
    QVERIFY(!secondo->toolTip().isEmpty());
    QCOMPARE(testo(c, "lblDifferenza2"), QStringLiteral("non è un numero"));
    QCOMPARE(testo(c, "lblConsuntivoTotale"), QStringLiteral("incompleto"));
    QCOMPARE(testo(c, "lblDifferenzaTotale"), QString());
    const QString manca = c->findChild<QLabel*>(QStringLiteral("lblConsuntivoTotale"))->toolTip();
    QVERIFY2(manca.contains(frmCalcolo::didascalia(QStringLiteral("txt2"))), qPrintable(manca));
    QVERIFY(!c->conferma());
    QCOMPARE(b.messaggi.prendi(),
             QStringList{QStringLiteral("Il campo «%1» non contiene un numero: \"%2\" !")
                             .arg(frmCalcolo::didascalia(QStringLiteral("txt2")), sbagliato)});
    QCOMPARE(b.db.righe(QStringLiteral("Consuntivi")), 0);

    // Put right, the line counts again and loses its mark.
    secondo->setText(giusto);
    QCOMPARE(secondo->palette().color(QPalette::Text), normale);
    QVERIFY(secondo->toolTip().isEmpty());
    QCOMPARE(testo(c, "lblDifferenza2"), locale.toString(1000.5 - p2, 'f', 2));
    QCOMPARE(testo(c, "lblConsuntivoTotale"), locale.toString(1151000.5, 'f', 2));
    QVERIFY(c->conferma());
    const auto salvato = b.db.archivio().caricaConsuntivo(5, 2);
    QVERIFY(salvato && salvato->has_value());
    QCOMPARE((*salvato)->value(QStringLiteral("v1")), std::optional<double>(1150000.0));
    QCOMPARE((*salvato)->value(QStringLiteral("v2")), std::optional<double>(1000.5));
    QVERIFY(b.messaggi.testi().isEmpty());
}

QTEST_MAIN(TestFrmRevisioni)
#include "test_frmrevisioni.moc"
