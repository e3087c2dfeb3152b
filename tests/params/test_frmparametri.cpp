// The parameter sheet: its layout, the load of the one Parametri row (or the defaults), and the
// confirm that stores all 21 rates or refuses a text that is not a number.

#include "core/statopreventivo.h"
#include "params/frmparametri.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"
#include "tests/support/locali.h"
#include "ui/aspetto.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

using namespace offertix;
using Aspetto::px;
using Aspetto::rettangolo;

namespace {

const QStringList Schede = {"Fresatura",
                            "Tornitura",
                            "Finitura",
                            "Elettroerosione",
                            "Trapanatura",
                            "Materiali stampo",
                            "Materili portastampo",
                            "Normalizzati",
                            "Progettazione "};

// The defaults, as the number each one means.
const double Predefiniti[21] = {50, 150, 300, 14,  30,  55,  25, 17, 30, 26, 7.8,
                                4,  7.8, 4,   200, 650, 850, 15, 1,  3,  35};

QLineEdit* campo(QWidget& f, int n) {
    return f.findChild<QLineEdit*>(QStringLiteral("txt%1").arg(n));
}
QTabWidget* schede(QWidget& f) {
    return f.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
}
QPushButton* pulsante(QWidget& f, const char* nome) {
    return f.findChild<QPushButton*>(QLatin1String(nome));
}

QStringList testiDeiCampi(QWidget& f) {
    QStringList testi;
    for (int n = 1; n <= 21; ++n)
        testi << campo(f, n)->text();
    return testi;
}

// Column `colonna` of every Parametri row, in table order, read from the file itself.
QVariantList colonna(const ArchivioTemporaneo& db, const QString& colonna) {
    return db.sql(QStringLiteral("SELECT %1 FROM Parametri ORDER BY rowid").arg(colonna));
}

void inserisci(const ArchivioTemporaneo& db, qint32 codice, const QVariantList& valori) {
    QStringList colonne, segnaposti{QStringLiteral("?")};
    for (int n = 1; n <= 21; ++n) {
        colonne << QStringLiteral("p%1").arg(n);
        segnaposti << QStringLiteral("?");
    }
    db.sql(QStringLiteral("INSERT INTO Parametri (codice, %1) VALUES (%2)")
               .arg(colonne.join(QLatin1Char(',')), segnaposti.join(QLatin1Char(','))),
           QVariantList{codice} + valori);
}

QVariantList serie(double primo) {
    QVariantList v;
    for (int n = 0; n < 21; ++n)
        v << primo + n;
    return v;
}

// The one label on the field's page beside it: on its row, left (or right) of it.
QList<QLabel*> accanto(QLineEdit* c, bool aSinistra) {
    QList<QLabel*> trovate;
    for (QLabel* e : c->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QRect r = e->geometry(), g = c->geometry();
        const bool stessaRiga = r.top() <= g.bottom() && r.bottom() >= g.top();
        const bool lato = aSinistra ? r.right() < g.left() : r.left() > g.right();
        if (stessaRiga && lato)
            trovate << e;
    }
    // The nearest first.
    std::sort(trovate.begin(), trovate.end(),
              [&](QLabel* a, QLabel* b) { return std::abs(a->x() - c->x()) < std::abs(b->x() - c->x()); });
    return trovate;
}

} // namespace

class TestFrmParametri : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void finestra();
    void schedeInUnaRiga();
    void campi_data();
    void campi();
    void scritteIntere();
    void nota();
    void predefiniti_data();
    void predefiniti();
    void chiudereNonSalva_data();
    void chiudereNonSalva();
    void confermaCreaLaRiga();
    void dueConfermeUnaRiga();
    void campoSvuotatoDiventaZero();
    void codiceDelModello_data();
    void codiceDelModello();
    void soloLaPrimaRiga();
    void valoriNelLocale();
    void colonnaVuota();
    void nonNumeroRifiutato_data();
    void nonNumeroRifiutato();
    void primoNonNumero();
    void salvataggioFallito_data();
    void salvataggioFallito();
    void letturaFallita();
};

void TestFrmParametri::finestra() {
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    frmParametri f(db.archivio(), stato, messaggi);

    QCOMPARE(f.objectName(), QStringLiteral("frmParametri"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Parametri"));
    QCOMPARE(f.minimumSize(), Aspetto::dimensione(11640, 7515));
    QCOMPARE(f.maximumSize(), Aspetto::dimensione(11640, 7515));
    QVERIFY(!f.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!f.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(f.windowFlags().testFlag(Qt::Dialog));

    QTabWidget* s = schede(f);
    QVERIFY(s);
    QCOMPARE(s->geometry(), rettangolo(360, 360, 11055, 5775));
    QCOMPARE(s->count(), 9);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(s->tabText(i), Schede[i]);
    QCOMPARE(s->currentIndex(), 0);

    QPushButton* conferma = pulsante(f, "Command8");
    QPushButton* annulla = pulsante(f, "Command9");
    QVERIFY(conferma && annulla);
    QCOMPARE(conferma->text(), QStringLiteral("&Conferma"));
    QCOMPARE(annulla->text(), QStringLiteral("&Annulla"));
    QCOMPARE(conferma->geometry(), rettangolo(6960, 6720, 2175, 615));
    QCOMPARE(annulla->geometry(), rettangolo(9360, 6720, 2055, 615));
    QCOMPARE(conferma->parentWidget(), &f);
}

void TestFrmParametri::schedeInUnaRiga() {
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    frmParametri f(db.archivio(), stato, messaggi);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    QTabWidget* s = schede(f);
    QTabBar* barra = s->tabBar();
    QVERIFY(!barra->usesScrollButtons());
    QVERIFY(barra->geometry().right() < s->width());
    const QFontMetrics m(barra->font());
    for (int i = 0; i < 9; ++i) {
        const QRect r = barra->tabRect(i);
        QCOMPARE(r.top(), barra->tabRect(0).top());
        QCOMPARE(r.height(), px(500));
        QVERIFY2(r.left() >= 0 && r.right() < barra->width(), qPrintable(Schede[i]));
        if (i > 0)
            QVERIFY(r.left() > barra->tabRect(i - 1).left());
        // The whole caption can be read on its tab.
        const QRect testo = m.boundingRect(r, Qt::AlignCenter | Qt::TextWordWrap, Schede[i]);
        QVERIFY2(r.contains(testo), qPrintable(Schede[i]));
    }
}

void TestFrmParametri::campi_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("scheda");
    QTest::addColumn<QRect>("posto"); // twips, the container's coordinates
    QTest::addColumn<double>("punti");
    QTest::addColumn<QString>("didascalia");
    QTest::addColumn<bool>("corsivo");
    QTest::addColumn<QString>("unita"); // empty: none
    QTest::addColumn<double>("puntiUnita");

    const int righe[] = {1320, 2040, 2760};
    for (int i = 0; i < 3; ++i) {
        QTest::addRow("txt%d", 1 + i) << 1 + i << 0 << QRect(1440, righe[i], 735, 480) << 13.5
                                      << "Altezza fino a " << false << "mm " << 13.5;
        QTest::addRow("txt%d", 4 + i) << 4 + i << 0 << QRect(6360, righe[i], 975, 480) << 13.5
                                      << "Costo della fresatura" << false << "€/dm3" << 13.5;
    }
    const QRect grande(5040, 1680, 1455, 675);
    QTest::newRow("txt7") << 7 << 1 << grande << 24.0 << "Costo della tornitura" << true << "€/dm3" << 18.0;
    QTest::newRow("txt8") << 8 << 2 << grande << 24.0 << "Costo della finitura" << true << "€/dm2" << 18.0;
    QTest::newRow("txt9") << 9 << 3 << grande << 24.0 << "Costo della elettroerosione" << true << "€/ora"
                          << 18.0;
    QTest::newRow("txt10") << 10 << 4 << grande << 24.0 << "Costo della trapanatura" << true << "€/dm3"
                           << 18.0;
    for (int i = 0; i < 2; ++i) {
        const int n = 11 + 2 * i;
        QTest::addRow("txt%d", n) << n << 5 + i << QRect(4080, 1200, 1455, 675) << 24.0 << "Densità" << true
                                  << "Kg/dm3" << 18.0;
        QTest::addRow("txt%d", n + 1) << n + 1 << 5 + i << QRect(4080, 2280, 1455, 675) << 24.0
                                      << "Costo per unità di massa" << true << "€/Kg" << 18.0;
    }
    const char* normalizzati[] = {"Costo della materozza",    "Costo dell' ugello",
                                  "Costo della camera calda", "Costo di un estrattore",
                                  "Coeff. chiusura piana",    "Coeff. chiusura non piana"};
    const int righeN[] = {840, 1560, 2280, 3000, 3720, 4440};
    for (int i = 0; i < 6; ++i)
        QTest::addRow("txt%d", 15 + i) << 15 + i << 7 << QRect(7080, righeN[i], 975, 480) << 13.5
                                       << normalizzati[i] << false << (i < 4 ? "€" : "") << 13.5;
    QTest::newRow("txt21") << 21 << 8 << grande << 24.0 << "Costo orario di progettazione" << true << "€/ora"
                           << 18.0;
}

void TestFrmParametri::campi() {
    QFETCH(int, n);
    QFETCH(int, scheda);
    QFETCH(QRect, posto);
    QFETCH(double, punti);
    QFETCH(QString, didascalia);
    QFETCH(bool, corsivo);
    QFETCH(QString, unita);
    QFETCH(double, puntiUnita);

    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    frmParametri f(db.archivio(), stato, messaggi);
    QLineEdit* c = campo(f, n);
    QVERIFY(c);
    QCOMPARE(c->parentWidget(), schede(f)->widget(scheda));
    QCOMPARE(c->geometry(), rettangolo(posto.x(), posto.y() - 500, posto.width(), posto.height()));
    QVERIFY(c->alignment().testFlag(Qt::AlignRight));
    QVERIFY(!c->isReadOnly() && c->isEnabled());
    QCOMPARE(c->font().pointSizeF(), punti);
    QCOMPARE(c->font().families().value(0), QStringLiteral("MS Sans Serif"));

    const QList<QLabel*> prima = accanto(c, true);
    QVERIFY(!prima.isEmpty());
    QCOMPARE(prima.first()->text(), didascalia);
    QCOMPARE(prima.first()->font().pointSizeF(), 13.5);
    QCOMPARE(prima.first()->font().italic(), corsivo);

    const QList<QLabel*> dopo = accanto(c, false);
    if (unita.isEmpty()) {
        QVERIFY(dopo.isEmpty());
    } else {
        QVERIFY(!dopo.isEmpty());
        QCOMPARE(dopo.first()->text(), unita);
        QCOMPARE(dopo.first()->font().pointSizeF(), puntiUnita);
    }
}

void TestFrmParametri::scritteIntere() {
    // No caption is cut off by its label's size, and no label runs under a field.
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    frmParametri f(db.archivio(), stato, messaggi);
    const auto etichette = f.findChildren<QLabel*>();
    QVERIFY(etichette.size() >= 40);
    for (QLabel* e : etichette) {
        const QFontMetrics m(e->font());
        const int a = int(e->alignment()) | (e->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect usata = m.boundingRect(e->contentsRect(), a, e->text());
        QVERIFY2(e->contentsRect().contains(usata), qPrintable(e->text()));
        for (QLineEdit* c : e->parentWidget()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
            const QRect scritta = usata.translated(e->pos());
            QVERIFY2(!scritta.intersects(c->geometry()),
                     qPrintable(e->text() + QLatin1Char(' ') + c->objectName()));
        }
    }
}

void TestFrmParametri::nota() {
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    frmParametri f(db.archivio(), stato, messaggi);
    QLabel* trovata = nullptr;
    for (QLabel* e : schede(f)->widget(7)->findChildren<QLabel*>())
        if (e->text() == QStringLiteral("N.B. : I costi sono compresi del costo della lavorazione"))
            trovata = e;
    QVERIFY(trovata);
    QCOMPARE(trovata->pos(), QPoint(px(240), px(5280 - 500)));
    QVERIFY(trovata->width() >= px(4695));
    QCOMPARE(trovata->height(), px(255));
}

void TestFrmParametri::predefiniti_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("attesi");
    const QStringList c = {"50", "150", "300", "14",  "30",  "55",  "25", "17", "30", "26", "7.8",
                           "4",  "7.8", "4",   "200", "650", "850", "15", "1",  "3",  "35"};
    QStringList it = c;
    it[10] = it[12] = QStringLiteral("7,8");
    QTest::newRow("punto") << QLocale::c() << c;
    QTest::newRow("virgola") << italiano() << it;
}

void TestFrmParametri::predefiniti() {
    QFETCH(QLocale, locale);
    QFETCH(QStringList, attesi);
    QLocale::setDefault(locale);
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmParametri f(db.archivio(), stato, messaggi);
    schede(f)->setCurrentIndex(4);
    QVERIFY(f.carica());
    QCOMPARE(testiDeiCampi(f), attesi);
    QCOMPARE(schede(f)->currentIndex(), 0);
    QCOMPARE(db.righe("Parametri"), 0);

    // Every default reads back as the number it means, and the confirm stores exactly that.
    pulsante(f, "Command8")->click();
    QCOMPARE(db.righe("Parametri"), 1);
    for (int n = 1; n <= 21; ++n)
        QCOMPARE(colonna(db, QStringLiteral("p%1").arg(n)).value(0).toDouble(), Predefiniti[n - 1]);
}

void TestFrmParametri::chiudereNonSalva_data() {
    QTest::addColumn<bool>("conRiga");
    QTest::addColumn<bool>("daTitolo"); // the close box instead of "&Annulla"
    QTest::newRow("annulla, tabella vuota") << false << false;
    QTest::newRow("chiusura, tabella vuota") << false << true;
    QTest::newRow("annulla, riga presente") << true << false;
    QTest::newRow("chiusura, riga presente") << true << true;
}

void TestFrmParametri::chiudereNonSalva() {
    QFETCH(bool, conRiga);
    QFETCH(bool, daTitolo);
    ArchivioTemporaneo db;
    if (conRiga)
        inserisci(db, 3, serie(1));
    StatoPreventivo stato;
    stato.CodiceModello = 9;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmParametri f(db.archivio(), stato, messaggi);
    QVERIFY(f.carica());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    campo(f, 4)->setText(QStringLiteral("99"));
    campo(f, 9)->clear();
    if (daTitolo)
        f.close();
    else
        pulsante(f, "Command9")->click();

    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(db.righe("Parametri"), conRiga ? 1 : 0);
    if (conRiga) {
        QCOMPARE(colonna(db, "codice"), QVariantList{3});
        QCOMPARE(colonna(db, "p4").value(0).toDouble(), 4.0);
        QCOMPARE(colonna(db, "p9").value(0).toDouble(), 9.0);
    }
}

void TestFrmParametri::confermaCreaLaRiga() {
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    stato.TotaliValidi = false;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmParametri f(db.archivio(), stato, messaggi);
    QVERIFY(f.carica());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    pulsante(f, "Command8")->click();

    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(db.righe("Parametri"), 1);
    QCOMPARE(colonna(db, "codice"), QVariantList{0});
    for (int n = 1; n <= 21; ++n)
        QCOMPARE(colonna(db, QStringLiteral("p%1").arg(n)), QVariantList{Predefiniti[n - 1]});
    // The sheet leaves the quote's state alone.
    QCOMPARE(stato.TotaliValidi, false);
}

void TestFrmParametri::dueConfermeUnaRiga() {
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    {
        frmParametri f(db.archivio(), stato, messaggi);
        QVERIFY(f.carica());
        campo(f, 4)->setText(QStringLiteral("20"));
        pulsante(f, "Command8")->click();
    }
    {
        frmParametri f(db.archivio(), stato, messaggi);
        QVERIFY(f.carica());
        QCOMPARE(campo(f, 4)->text(), QStringLiteral("20"));
        campo(f, 4)->setText(QStringLiteral("21.5"));
        campo(f, 21)->setText(QStringLiteral("40"));
        pulsante(f, "Command8")->click();
    }
    QCOMPARE(db.righe("Parametri"), 1);
    QCOMPARE(colonna(db, "p4"), QVariantList{21.5});
    QCOMPARE(colonna(db, "p21"), QVariantList{40.0});
    QCOMPARE(colonna(db, "p5"), QVariantList{30.0});
}

void TestFrmParametri::campoSvuotatoDiventaZero() {
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    {
        frmParametri f(db.archivio(), stato, messaggi);
        QVERIFY(f.carica());
        campo(f, 9)->clear();
        pulsante(f, "Command8")->click();
        QCOMPARE(campo(f, 9)->text(), QStringLiteral("0"));
    }
    const QVariant p9 = colonna(db, "p9").value(0);
    QVERIFY(!p9.isNull());
    QCOMPARE(p9.toDouble(), 0.0);
    frmParametri f(db.archivio(), stato, messaggi);
    QVERIFY(f.carica());
    QCOMPARE(campo(f, 9)->text(), QStringLiteral("0"));
    QCOMPARE(campo(f, 8)->text(), QStringLiteral("17"));
}

void TestFrmParametri::codiceDelModello_data() {
    QTest::addColumn<int>("codice");
    QTest::newRow("nessun modello") << 0;
    QTest::newRow("modello 5") << 5;
}

void TestFrmParametri::codiceDelModello() {
    QFETCH(int, codice);
    ArchivioTemporaneo db;
    inserisci(db, 77, serie(1));
    StatoPreventivo stato;
    stato.CodiceModello = codice;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmParametri f(db.archivio(), stato, messaggi);
    QVERIFY(f.carica());
    pulsante(f, "Command8")->click();
    QCOMPARE(colonna(db, "codice"), QVariantList{codice});
    QCOMPARE(stato.CodiceModello, codice);
}

void TestFrmParametri::soloLaPrimaRiga() {
    ArchivioTemporaneo db;
    inserisci(db, 1, serie(1));
    inserisci(db, 2, serie(101));
    StatoPreventivo stato;
    stato.CodiceModello = 8;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmParametri f(db.archivio(), stato, messaggi);
    QVERIFY(f.carica());
    for (int n = 1; n <= 21; ++n)
        QCOMPARE(campo(f, n)->text(), QString::number(n));
    campo(f, 1)->setText(QStringLiteral("70"));
    pulsante(f, "Command8")->click();

    QCOMPARE(db.righe("Parametri"), 2);
    QCOMPARE(colonna(db, "codice"), (QVariantList{8, 2}));
    QCOMPARE(colonna(db, "p1"), (QVariantList{70.0, 101.0}));
    QCOMPARE(colonna(db, "p2"), (QVariantList{2.0, 102.0}));
}

void TestFrmParametri::valoriNelLocale() {
    // A stored rate shows, and a typed one is read, in the user's regional form.
    QLocale::setDefault(italiano());
    ArchivioTemporaneo db;
    QVariantList valori = serie(1);
    valori[10] = 7.85;
    valori[4] = 1234567.25;
    inserisci(db, 1, valori);
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmParametri f(db.archivio(), stato, messaggi);
    QVERIFY(f.carica());
    QCOMPARE(campo(f, 11)->text(), QStringLiteral("7,85"));
    QCOMPARE(campo(f, 5)->text(), QStringLiteral("1234567,25"));
    campo(f, 12)->setText(QStringLiteral(" 4,5 "));
    pulsante(f, "Command8")->click();
    QCOMPARE(colonna(db, "p12"), QVariantList{4.5});
    QCOMPARE(colonna(db, "p11"), QVariantList{7.85});
}

void TestFrmParametri::colonnaVuota() {
    ArchivioTemporaneo db;
    QVariantList valori = serie(1);
    valori[8] = QVariant(QMetaType(QMetaType::Double)); // p9 NULL, as a file edited by hand
    inserisci(db, 1, valori);
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmParametri f(db.archivio(), stato, messaggi);
    QVERIFY(f.carica());
    QCOMPARE(campo(f, 9)->text(), QString());
    QCOMPARE(campo(f, 10)->text(), QStringLiteral("10"));
    pulsante(f, "Command8")->click();
    const QVariant p9 = colonna(db, "p9").value(0);
    QVERIFY(!p9.isNull());
    QCOMPARE(p9.toDouble(), 0.0);
}

void TestFrmParametri::nonNumeroRifiutato_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("conRiga");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("scheda");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("lettere")
        << QLocale::c() << false << 5 << "abc" << 0
        << "Il campo «Costo della fresatura» (seconda riga) della scheda \"Fresatura\" non "
           "contiene un numero: \"abc\" !";
    QTest::newRow("punto con la virgola")
        << italiano() << true << 11 << "7.8" << 5
        << "Il campo «Densità» della scheda \"Materiali stampo\" non contiene "
           "un numero: \"7.8\" !";
    QTest::newRow("migliaia")
        << italiano() << false << 17 << "1.000" << 7
        << "Il campo «Costo della camera calda» della scheda \"Normalizzati\" non contiene "
           "un numero: \"1.000\" !";
    QTest::newRow("spazi")
        << QLocale::c() << true << 21 << "  " << 8
        << "Il campo «Costo orario di progettazione» della scheda \"Progettazione\" è vuoto: "
           "scrivere un numero !";
    QTest::newRow("virgola col punto") << QLocale::c() << true << 14 << "4,5" << 6
                                       << "Il campo «Costo per unità di massa» della scheda \"Materili "
                                          "portastampo\" non contiene un numero: \"4,5\" !";
}

void TestFrmParametri::nonNumeroRifiutato() {
    QFETCH(QLocale, locale);
    QFETCH(bool, conRiga);
    QFETCH(int, n);
    QFETCH(QString, testo);
    QFETCH(int, scheda);
    QFETCH(QString, messaggio);
    QLocale::setDefault(locale);
    ArchivioTemporaneo db;
    if (conRiga)
        inserisci(db, 3, serie(1));
    StatoPreventivo stato;
    stato.CodiceModello = 6;
    FintiMessaggi messaggi;
    frmParametri f(db.archivio(), stato, messaggi);
    QVERIFY(f.carica());
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    schede(f)->setCurrentIndex((scheda + 4) % 9);
    campo(f, n)->setText(testo);
    campo(f, 2)->setText(QStringLiteral("80"));
    pulsante(f, "Command8")->click();

    QCOMPARE(messaggi.testi(), QStringList{messaggio});
    QVERIFY(f.isVisible());
    QCOMPARE(schede(f)->currentIndex(), scheda);
    QCOMPARE(QApplication::focusWidget(), campo(f, n));
    QCOMPARE(campo(f, n)->text(), testo);
    QCOMPARE(campo(f, 2)->text(), QStringLiteral("80"));
    QCOMPARE(db.righe("Parametri"), conRiga ? 1 : 0);
    if (conRiga) {
        QCOMPARE(colonna(db, "codice"), QVariantList{3});
        QCOMPARE(colonna(db, "p2"), QVariantList{2.0});
    }

    // Corrected, the same sheet stores and closes.
    campo(f, n)->setText(QStringLiteral("9"));
    pulsante(f, "Command8")->click();
    QCOMPARE(messaggi.testi().size(), 1);
    QVERIFY(!f.isVisible());
    QCOMPARE(db.righe("Parametri"), 1);
    QCOMPARE(colonna(db, QStringLiteral("p%1").arg(n)), QVariantList{9.0});
    QCOMPARE(colonna(db, "p2"), QVariantList{80.0});
    QCOMPARE(colonna(db, "codice"), QVariantList{6});
}

void TestFrmParametri::primoNonNumero() {
    // With several bad texts, the first in parameter order is the one reported.
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    frmParametri f(db.archivio(), stato, messaggi);
    QVERIFY(f.carica());
    campo(f, 20)->setText(QStringLiteral("x"));
    campo(f, 3)->setText(QStringLiteral("y"));
    pulsante(f, "Command8")->click();
    QCOMPARE(messaggi.testi(),
             QStringList{"Il campo «Altezza fino a» (terza riga) della scheda \"Fresatura\" non "
                         "contiene un numero: \"y\" !"});
    QCOMPARE(schede(f)->currentIndex(), 0);
    QCOMPARE(db.righe("Parametri"), 0);
}

void TestFrmParametri::salvataggioFallito_data() {
    QTest::addColumn<bool>("conRiga");
    QTest::newRow("riga da aggiungere") << false;
    QTest::newRow("riga da modificare") << true;
}

void TestFrmParametri::salvataggioFallito() {
    OFFERTIX_SOLO_FILE(); // the failure is made in the file itself
    QFETCH(bool, conRiga);
    ArchivioTemporaneo db;
    if (conRiga)
        inserisci(db, 3, serie(1));
    // The file refuses every write to the table.
    db.sql("CREATE TRIGGER blocca_ins BEFORE INSERT ON Parametri BEGIN SELECT RAISE(ABORT, 'scrittura "
           "negata'); END");
    db.sql("CREATE TRIGGER blocca_upd BEFORE UPDATE ON Parametri BEGIN SELECT RAISE(ABORT, 'scrittura "
           "negata'); END");
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    frmParametri f(db.archivio(), stato, messaggi);
    QVERIFY(f.carica());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    campo(f, 4)->setText(QStringLiteral("99"));
    pulsante(f, "Command8")->click();

    QCOMPARE(messaggi.testi().size(), 1);
    const QString testo = messaggi.testi().first();
    QVERIFY2(testo.startsWith(QStringLiteral("Impossibile salvare i parametri: ")), qPrintable(testo));
    QVERIFY2(testo.contains(QStringLiteral("scrittura negata")), qPrintable(testo));
    QVERIFY(f.isVisible());
    QCOMPARE(campo(f, 4)->text(), QStringLiteral("99"));
    QCOMPARE(db.righe("Parametri"), conRiga ? 1 : 0);
    if (conRiga)
        QCOMPARE(colonna(db, "p4"), QVariantList{4.0});
}

void TestFrmParametri::letturaFallita() {
    ArchivioTemporaneo db;
    db.sql("DROP TABLE Parametri");
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    frmParametri f(db.archivio(), stato, messaggi);
    QVERIFY(!f.carica());
    QCOMPARE(messaggi.testi().size(), 1);
    QVERIFY2(messaggi.testi().first().startsWith(QStringLiteral("Impossibile leggere i parametri: ")),
             qPrintable(messaggi.testi().first()));
}

QTEST_MAIN(TestFrmParametri)
#include "test_frmparametri.moc"
