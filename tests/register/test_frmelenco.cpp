// The register window with the main window it serves: opening, searching, choosing a model,
// copying and deleting from the register and from the "&File" menu, exporting.

#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"
#include "app/frmmain.h"
#include "register/duplicazione.h"
#include "register/elencomodelli.h"
#include "register/frmelenco.h"
#include "tests/register/registroprova.h"
#include "core/statopreventivo.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <limits>

using namespace offertix;

namespace {

struct Banco {
    ArchivioTemporaneo db{300};
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    std::unique_ptr<frmMain> principale;

    Banco() {
        prova::riempi(db);
        principale = std::make_unique<frmMain>(db.archivio(), stato, messaggi);
        principale->show();
    }
    QAction* voce(const char* nome) { return principale->findChild<QAction*>(QLatin1String(nome)); }
    frmElenco* apri() {
        voce("ElencoModelli")->trigger();
        auto* e = principale->findChild<frmElenco*>(QStringLiteral("frmElenco"));
        if (e)
            e->impostaSceltaFile({});
        return e;
    }
    QComboBox* codice() { return principale->findChild<QComboBox*>(QStringLiteral("cboCodice")); }
    QComboBox* descr() { return principale->findChild<QComboBox*>(QStringLiteral("cboDescr")); }
};

QTableView* tabella(frmElenco* e) {
    return e->findChild<QTableView*>(QStringLiteral("tblModelli"));
}
QLineEdit* cerca(frmElenco* e) {
    return e->findChild<QLineEdit*>(QStringLiteral("txtCerca"));
}
QString conteggio(frmElenco* e) {
    return e->findChild<QLabel*>(QStringLiteral("lblConteggio"))->text();
}
QAction* azione(frmElenco* e, const char* nome) {
    return e->findChild<QAction*>(QLatin1String(nome));
}

} // namespace

class TestFrmElenco : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }
    void aspetto();
    void ricerca();
    void sceltaRendeCorrente_data();
    void sceltaRendeCorrente();
    void ordinePerIntestazione();
    void tastiHomeEnd();
    void eliminaDalRegistro();
    void eliminaNoNonTocca();
    void duplicaDalRegistro();
    void duplicaDalMenuPrincipale();
    void duplicaSenzaCodiceLibero();
    void esporta_data();
    void esporta();
    void esportaInUnaCartellaCheNonCe();
    void siAggiornaConLaFinestraPrincipale();
    void ricordaLaDimensione();
};

void TestFrmElenco::aspetto() {
    Banco b;
    QStringList file;
    for (QAction* a : b.principale->findChild<QMenu*>(QStringLiteral("mnuFile"))->actions())
        file << a->text();
    // The seed's item first, the new ones after it.
    QCOMPARE(file, (QStringList{"&Esci", "&Elenco modelli...", "&Duplica modello", "Dati a&ziendali...",
                                "Stampa pre&ventivo...", "&Informazioni su Offertix"}));
    QCOMPARE(b.voce("ElencoModelli")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    frmElenco* e = b.apri();
    QVERIFY(e);
    QVERIFY(e->isWindow());
    QVERIFY(e->isVisible());
    QCOMPARE(e->windowTitle(), QStringLiteral("Elenco modelli"));
    QVERIFY(e->maximumWidth() > 5000); // resizable
    QCOMPARE(tabella(e)->model()->rowCount(), 5);
    QCOMPARE(conteggio(e), QStringLiteral("5 modelli"));
    QVERIFY(e->findChild<QPushButton*>(QStringLiteral("cmdEsporta")));
    QCOMPARE(azione(e, "Duplica")->text(), QStringLiteral("&Duplica modello"));
    QCOMPARE(azione(e, "Elimina")->text(), QStringLiteral("&Elimina"));
    QCOMPARE(azione(e, "Esporta")->text(), QStringLiteral("&Esporta..."));
    // Opening it again only brings it to the front.
    QCOMPARE(b.apri(), e);
    QCOMPARE(b.principale->findChildren<frmElenco*>().size(), 1);
}

void TestFrmElenco::ricerca() {
    Banco b;
    frmElenco* e = b.apri();
    QTest::keyClicks(cerca(e), QStringLiteral("Coperchio"));
    QCOMPARE(tabella(e)->model()->rowCount(), 2);
    QCOMPARE(conteggio(e), QStringLiteral("2 di 5 modelli"));
    QTest::keyClicks(cerca(e), QStringLiteral(" zzz"));
    QCOMPARE(tabella(e)->model()->rowCount(), 0);
    QCOMPARE(conteggio(e), QStringLiteral("0 di 5 modelli"));
    cerca(e)->clear();
    QCOMPARE(tabella(e)->model()->rowCount(), 5);
}

void TestFrmElenco::sceltaRendeCorrente_data() {
    QTest::addColumn<int>("modo");
    QTest::newRow("doppio clic") << 0;
    QTest::newRow("Invio nella tabella") << 1;
    QTest::newRow("Invio nella ricerca con un solo modello") << 2;
}

void TestFrmElenco::sceltaRendeCorrente() {
    QFETCH(int, modo);
    Banco b;
    frmElenco* e = b.apri();
    b.stato.TotaliValidi = true;
    QTableView* t = tabella(e);
    if (modo == 2) {
        QTest::keyClicks(cerca(e), QStringLiteral("perche"));
        QTest::keyClick(cerca(e), Qt::Key_Return);
    } else {
        e->selezionaCodice(3);
        if (modo == 0) {
            QVERIFY(QTest::qWaitForWindowExposed(e));
            const QRect r = t->visualRect(t->model()->index(t->currentIndex().row(), 1));
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
        } else {
            t->setFocus();
            QTest::keyClick(t, Qt::Key_Return);
        }
    }
    // As choosing it in the "Codice" list: both boxes show it, it is current, totals stale.
    QCOMPARE(b.stato.CodiceModello, 3);
    QCOMPARE(b.stato.DescrModello, QStringLiteral("Perché no"));
    QVERIFY(!b.stato.TotaliValidi);
    QCOMPARE(b.codice()->currentText(), QStringLiteral("3"));
    QCOMPARE(b.descr()->currentText(), QStringLiteral("Perché no"));
}

void TestFrmElenco::ordinePerIntestazione() {
    Banco b;
    frmElenco* e = b.apri();
    QHeaderView* h = tabella(e)->horizontalHeader();
    const int x =
        h->sectionViewportPosition(ElencoModelli::Totale) + h->sectionSize(ElencoModelli::Totale) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    const QList<qint32> primo = e->modello().codiciMostrati();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    const QList<qint32> secondo = e->modello().codiciMostrati();
    QCOMPARE(primo, (QList<qint32>{107, 20, 12, 7, 3}));
    QCOMPARE(secondo, (QList<qint32>{7, 12, 20, 107, 3}));
    QCOMPARE(tabella(e)->model()->data(tabella(e)->model()->index(0, 0)).toString(), QStringLiteral("7"));
}

void TestFrmElenco::tastiHomeEnd() {
    Banco b;
    frmElenco* e = b.apri();
    QTableView* t = tabella(e);
    // From the search field the arrow goes into the table, on the first model.
    cerca(e)->setFocus();
    QTest::keyClick(cerca(e), Qt::Key_Down);
    QCOMPARE(e->codiceCorrente(), std::optional<qint32>(7));
    QTest::keyClick(t, Qt::Key_End);
    QCOMPARE(e->codiceCorrente(), std::optional<qint32>(107));
    QTest::keyClick(t, Qt::Key_Home);
    QCOMPARE(e->codiceCorrente(), std::optional<qint32>(7));
    QTest::keyClick(t, Qt::Key_PageDown);
    QVERIFY(e->codiceCorrente() != std::optional<qint32>(7));
}

void TestFrmElenco::eliminaDalRegistro() {
    Banco b;
    frmElenco* e = b.apri();
    b.codice()->setCurrentIndex(b.codice()->findText(QStringLiteral("12")));
    emit b.codice()->activated(b.codice()->currentIndex());
    QCOMPARE(b.stato.CodiceModello, 12);
    e->selezionaCodice(12);
    b.messaggi.rispondi(true);
    azione(e, "Elimina")->trigger();
    QCOMPARE(b.messaggi.prendi(),
             QStringList{QStringLiteral("Vuoi eliminare il modello selezionato e tutti i dati associati ?")});
    for (const char* t : {"Modello", "Costi", "Lavorazioni", "Materiali", "Totali", "Offerta", "Conferme"})
        QCOMPARE(b.db.sql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codice = 12").arg(QLatin1String(t)))
                     .value(0)
                     .toInt(),
                 0);
    QCOMPARE(b.db.righe(QStringLiteral("Modello")), 4);
    // The deleted model is no longer current, nor in the main window's lists, nor here.
    QCOMPARE(b.stato.CodiceModello, 0);
    QCOMPARE(b.stato.DescrModello, QString());
    QCOMPARE(b.codice()->findText(QStringLiteral("12")), -1);
    QCOMPARE(e->modello().rigaDi(12), -1);
    QCOMPARE(conteggio(e), QStringLiteral("4 modelli"));
    // The next row takes its place.
    QCOMPARE(e->codiceCorrente(), std::optional<qint32>(20));

    // Deleting another model leaves the current one current.
    emit b.codice()->activated(b.codice()->findText(QStringLiteral("7")));
    e->selezionaCodice(3);
    b.messaggi.rispondi(true);
    azione(e, "Elimina")->trigger();
    QCOMPARE(b.stato.CodiceModello, 7);
}

void TestFrmElenco::eliminaNoNonTocca() {
    Banco b;
    frmElenco* e = b.apri();
    e->selezionaCodice(7);
    b.messaggi.rispondi(false);
    azione(e, "Elimina")->trigger();
    QCOMPARE(b.db.righe(QStringLiteral("Modello")), 5);
    QCOMPARE(b.db.righe(QStringLiteral("Offerta")), 3);
    // With no row chosen, nothing is asked.
    e->findChild<QLineEdit*>(QStringLiteral("txtCerca"))->setText(QStringLiteral("zzz"));
    b.messaggi.prendi();
    azione(e, "Elimina")->trigger();
    QCOMPARE(b.messaggi.prendi(), QStringList{QStringLiteral("Seleziona un modello !")});
}

void TestFrmElenco::duplicaDalRegistro() {
    Banco b;
    frmElenco* e = b.apri();
    e->selezionaCodice(12);
    b.messaggi.permettiAvvisi(false);
    azione(e, "Duplica")->trigger();
    b.messaggi.permettiAvvisi(true);
    // The copy is at the next free code, in the main window's lists, current, and chosen here.
    QCOMPARE(b.db.sql(QStringLiteral("SELECT descr FROM Modello WHERE codice = 108")).value(0).toString(),
             QStringLiteral("scatola; con \"virgolette\", e virgola (copia)"));
    QCOMPARE(b.db.sql(QStringLiteral("SELECT v9 FROM Totali WHERE codice = 108")).value(0).toDouble(), 99.25);
    QCOMPARE(b.stato.CodiceModello, 108);
    QCOMPARE(b.codice()->currentText(), QStringLiteral("108"));
    QVERIFY(b.codice()->findText(QStringLiteral("108")) >= 0);
    QCOMPARE(e->codiceCorrente(), std::optional<qint32>(108));
    QCOMPARE(conteggio(e), QStringLiteral("6 modelli"));
}

void TestFrmElenco::duplicaDalMenuPrincipale() {
    Banco b;
    // No model chosen yet.
    b.voce("DuplicaModello")->trigger();
    QCOMPARE(b.messaggi.prendi(), QStringList{QStringLiteral("Seleziona un modello !")});
    emit b.codice()->activated(b.codice()->findText(QStringLiteral("20")));
    b.voce("DuplicaModello")->trigger();
    QCOMPARE(b.messaggi.prendi(), QStringList());
    QCOMPARE(b.stato.CodiceModello, 108);
    QCOMPARE(b.stato.DescrModello, QStringLiteral("GHIERA 7 filetto (copia)"));
    QCOMPARE(b.db.sql(QStringLiteral("SELECT cliente FROM Offerta WHERE codice = 108")).value(0).toString(),
             QStringLiteral("Città di Castello"));
    QCOMPARE(b.descr()->currentText(), QStringLiteral("GHIERA 7 filetto (copia)"));
}

void TestFrmElenco::duplicaSenzaCodiceLibero() {
    Banco b;
    QVERIFY(
        b.db.archivio().salvaModello(Modello{std::numeric_limits<qint32>::max(), QStringLiteral("Ultimo")}));
    // The main window's own message for the same situation.
    b.principale->findChild<QPushButton*>(QStringLiteral("cmdNuovo"))->click();
    const QStringList nuovo = b.messaggi.prendi();
    QCOMPARE(nuovo, QStringList{Duplicazione::nessunCodiceLibero()});
    frmElenco* e = b.apri();
    e->selezionaCodice(7);
    azione(e, "Duplica")->trigger();
    QCOMPARE(b.messaggi.prendi(), nuovo);
    emit b.codice()->activated(b.codice()->findText(QStringLiteral("7")));
    b.voce("DuplicaModello")->trigger();
    QCOMPARE(b.messaggi.prendi(), nuovo);
    QCOMPARE(b.db.righe(QStringLiteral("Modello")), 6);
}

void TestFrmElenco::esporta_data() {
    QTest::addColumn<QString>("ricerca");
    QTest::addColumn<int>("risposta"); // -1: no question
    QTest::addColumn<int>("righe");
    QTest::newRow("tutti, nessuna domanda") << QString() << -1 << 5;
    QTest::newRow("solo i mostrati") << QStringLiteral("coperchio") << 1 << 2;
    QTest::newRow("tutti anche se filtrati") << QStringLiteral("coperchio") << 0 << 5;
}

void TestFrmElenco::esporta() {
    QFETCH(QString, ricerca);
    QFETCH(int, risposta);
    QFETCH(int, righe);
    Banco b;
    frmElenco* e = b.apri();
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("elenco.csv"));
    e->impostaSceltaFile([&](QWidget*) { return percorso; });
    cerca(e)->setText(ricerca);
    if (risposta >= 0)
        b.messaggi.rispondi(risposta == 1);
    e->findChild<QPushButton*>(QStringLiteral("cmdEsporta"))->click();
    const QStringList testi = b.messaggi.prendi();
    QCOMPARE(testi.last(), QStringLiteral("Esportati %1 modelli in %2 !").arg(righe).arg(QDir::toNativeSeparators(percorso)));
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // One line per model after the header (a line break inside a note is a bare LF).
    QCOMPARE(f.readAll().count("\r\n") - 1, righe);
}

void TestFrmElenco::esportaInUnaCartellaCheNonCe() {
    Banco b;
    frmElenco* e = b.apri();
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("manca/elenco.xlsx"));
    e->impostaSceltaFile([&](QWidget*) { return percorso; });
    azione(e, "Esporta")->trigger();
    const QStringList testi = b.messaggi.prendi();
    QCOMPARE(testi.size(), 1);
    QVERIFY2(testi[0].startsWith(QStringLiteral("Impossibile esportare l'elenco: la cartella")),
             qPrintable(testi[0]));
    // A name that is neither CSV nor Excel.
    e->impostaSceltaFile([&](QWidget*) { return cartella.filePath(QStringLiteral("elenco.txt")); });
    azione(e, "Esporta")->trigger();
    QCOMPARE(b.messaggi.prendi(),
             QStringList{QStringLiteral("Scegliere un file Excel (.xlsx) o CSV (.csv) !")});
    // Giving up in the dialog does nothing.
    e->impostaSceltaFile([](QWidget*) { return QString(); });
    b.messaggi.permettiAvvisi(false);
    azione(e, "Esporta")->trigger();
}

void TestFrmElenco::siAggiornaConLaFinestraPrincipale() {
    Banco b;
    frmElenco* e = b.apri();
    b.codice()->setEditText(QStringLiteral("500"));
    b.descr()->setEditText(QStringLiteral("Nuovo dal principale"));
    b.principale->findChild<QPushButton*>(QStringLiteral("cmdSalva"))->click();
    QCOMPARE(b.messaggi.prendi(), QStringList{QStringLiteral("Nuovo modello aggiunto !")});
    QCOMPARE(conteggio(e), QStringLiteral("6 modelli"));
    QVERIFY(e->modello().rigaDi(500) >= 0);
}

void TestFrmElenco::ricordaLaDimensione() {
    Banco b;
    frmElenco* e = b.apri();
    e->resize(777, 555);
    e->close();
    QTRY_VERIFY(!b.principale->findChild<frmElenco*>());
    e = b.apri();
    QCOMPARE(e->size(), QSize(777, 555));
    QVERIFY(!b.principale->geometriaElenco().isEmpty());
}

QTEST_MAIN(TestFrmElenco)
#include "test_frmelenco.moc"
