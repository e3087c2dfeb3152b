// The register window with the main window it serves: opening, searching, choosing a model,
// copying and deleting from the register and from the "&File" menu, exporting; what any window
// of the program, or another program, writes shows at once.

#include "app/frmmain.h"
#include "core/statopreventivo.h"
#include "register/duplicazione.h"
#include "register/elencomodelli.h"
#include "register/frmelenco.h"
#include "summary/frmcalcolo.h"
#include "tests/register/registroprova.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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
// What the window shows in a column of the model's row; "<assente>" when it shows no such row.
QString cella(frmElenco* e, qint32 codice, int colonna) {
    const int riga = e->modello().rigaDi(codice);
    return riga < 0 ? QStringLiteral("<assente>")
                    : e->modello().data(e->modello().index(riga, colonna)).toString();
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
    void esportazioneAnnullata_data();
    void esportazioneAnnullata();
    void siAggiornaConLaFinestraPrincipale();
    void ricordaLaDimensione();
    void confermaDelRiepilogoSubito();
    void scrittureDelProgrammaSubito_data();
    void scrittureDelProgrammaSubito();
    void scrittureDiUnAltroProgramma();
    void colonneAlContenuto();
    void colonneAlValoreLontano();
    void ricordaLeColonne();
};

void TestFrmElenco::aspetto() {
    Banco b;
    QStringList file;
    for (QAction* a : b.principale->findChild<QMenu*>(QStringLiteral("mnuFile"))->actions())
        file << a->text();
    // The seed's item first, the new ones after it.
    QCOMPARE(file, (QStringList{"&Esci", "", "Elenco &modelli...", "&Duplica modello", "Dati a&ziendali...",
                                "Stampa pre&ventivo...", "Preventivo &rapido da file...",
                                "Effetto delle &tariffe...", "&Informazioni su Offertix"}));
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
    QCOMPARE(azione(e, "Esporta")->text(), QStringLiteral("Es&porta..."));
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
    // Return typed ahead does not delete.
    QCOMPARE(b.messaggi.domande().value(0).second, Messaggi::Predefinito::No);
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

void TestFrmElenco::esportazioneAnnullata_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("annulla");
    QTest::newRow("csv annullato") << QStringLiteral("elenco.csv") << true;
    QTest::newRow("xlsx annullato") << QStringLiteral("elenco.xlsx") << true;
    QTest::newRow("csv fino alla fine") << QStringLiteral("elenco.csv") << false;
}

void TestFrmElenco::esportazioneAnnullata() {
    QFETCH(QString, nome);
    QFETCH(bool, annulla);
    Banco b;
    constexpr int Modelli = 3000;
    for (qint32 codice = 1000; codice < 1000 + Modelli; ++codice)
        QVERIFY(b.db.archivio().salvaModello(Modello{codice, QStringLiteral("Stampo %1").arg(codice)}));
    frmElenco* e = b.apri();
    e->ricarica();
    const int totali = e->modello().totali();
    QVERIFY(totali > Modelli);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(nome);
    const QByteArray vecchio("l'esportazione di ieri");
    {
        QFile f(percorso);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(vecchio);
    }
    e->impostaSceltaFile([&](QWidget*) { return percorso; });
    e->impostaAttesaAvanzamento(0);
    // The progress window handles events while it is up: the first one it handles presses
    // its button, or looks at it once and lets it run.
    QString etichetta;
    int massimo = -1;
    bool modale = false;
    QTimer::singleShot(0, e, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                etichetta = p->labelText();
                massimo = p->maximum();
                modale = p->windowModality() == Qt::ApplicationModal;
                if (annulla)
                    for (QPushButton* pulsante : p->findChildren<QPushButton*>())
                        if (pulsante->text() == QLatin1String("Annulla"))
                            pulsante->click();
            }
    });
    e->findChild<QPushButton*>(QStringLiteral("cmdEsporta"))->click();
    QCOMPARE(etichetta, QStringLiteral("Esportazione dell'elenco in corso…"));
    QCOMPARE(massimo, totali);
    QVERIFY(modale);
    QVERIFY(!QApplication::overrideCursor()); // the hourglass is gone with the export
    const QStringList testi = b.messaggi.prendi();
    const QStringList resto =
        QDir(cartella.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (annulla) {
        QCOMPARE(testi, QStringList{}); // the user stopped it: nothing to say
        QCOMPARE(resto, QStringList{nome});
        QFile f(percorso);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), vecchio);
    } else {
        QCOMPARE(
            testi,
            QStringList{
                QStringLiteral("Esportati %1 modelli in %2 !")
                    .arg(QLocale().toString(totali), QDir::toNativeSeparators(percorso))});
        QCOMPARE(resto, QStringList{nome});
        QFile f(percorso);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().count("\r\n") - 1, totali);
    }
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

// The summary confirmed in its own window while the register is open: the row's total and the
// moment of the confirm change with no other action.
void TestFrmElenco::confermaDelRiepilogoSubito() {
    Banco b;
    frmElenco* e = b.apri();
    QCOMPARE(cella(e, 7, ElencoModelli::Totale), QStringLiteral("1234.50"));
    const QString prima = cella(e, 7, ElencoModelli::Confermato);
    QVERIFY(!prima.isEmpty());
    b.stato.CodiceModello = 7;
    b.stato.DescrModello = QStringLiteral("Coperchio grande");
    frmCalcolo riepilogo(b.db.archivio(), b.stato, b.messaggi, b.principale.get());
    riepilogo.carica();
    riepilogo.show();
    riepilogo.findChild<QLineEdit*>(QStringLiteral("txt9"))->setText(QStringLiteral("4321.5"));
    const QDateTime adesso = QDateTime::currentDateTime();
    riepilogo.findChild<QPushButton*>(QStringLiteral("Command8"))->click();
    QCOMPARE(b.messaggi.prendi(), QStringList{});

    QTRY_COMPARE(cella(e, 7, ElencoModelli::Totale), QStringLiteral("4321.50"));
    const QString confermato = cella(e, 7, ElencoModelli::Confermato);
    QVERIFY2(confermato == QLocale().toString(adesso, QLocale::ShortFormat) ||
                 confermato == QLocale().toString(adesso.addSecs(60), QLocale::ShortFormat),
             qPrintable(confermato));
    QCOMPARE(conteggio(e), QStringLiteral("5 modelli"));
}

// Every kind of write the program's windows make through the register, while the register window
// is open and another window makes it: the window shows it once the write is done.
void TestFrmElenco::scrittureDelProgrammaSubito_data() {
    QTest::addColumn<int>("scrittura");
    QTest::addColumn<int>("codice");
    QTest::addColumn<int>("colonna");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("riepilogo") << 0 << 3 << int(ElencoModelli::Totale) << "77.00";
    QTest::newRow("cliente dell'offerta") << 1 << 107 << int(ElencoModelli::Cliente) << "Rossi S.r.l.";
    QTest::newRow("consuntivo") << 2 << 7 << int(ElencoModelli::Consuntivo) << "765.50";
    QTest::newRow("descrizione") << 3 << 20 << int(ElencoModelli::Descrizione) << "Ghiera rifatta";
    QTest::newRow("copia") << 4 << 108 << int(ElencoModelli::Descrizione) << "Coperchio grande (copia)";
    QTest::newRow("eliminazione") << 5 << 12 << int(ElencoModelli::Descrizione) << "<assente>";
}

void TestFrmElenco::scrittureDelProgrammaSubito() {
    QFETCH(int, scrittura);
    QFETCH(int, codice);
    QFETCH(int, colonna);
    QFETCH(QString, atteso);
    Banco b;
    frmElenco* e = b.apri();
    QVERIFY(cella(e, codice, colonna) != atteso);
    Archivio& a = b.db.archivio();
    switch (scrittura) {
    case 0:
        QVERIFY(a.salvaRiga(Foglio::Totali, 3, Riga{{QStringLiteral("v9"), 77.0}}).ok());
        break;
    case 1: {
        RigaOfferta offerta;
        offerta.codice = 107;
        offerta.cliente = QStringLiteral("Rossi S.r.l.");
        QVERIFY(a.salvaOfferta(offerta).ok());
        break;
    }
    case 2: {
        // The actual cost of model 7's last revision, 765.50 over its quote.
        const auto revisioni = a.revisioni(7);
        QVERIFY(revisioni && !revisioni->isEmpty());
        const Revisione& ultima = revisioni->last();
        Riga effettivi;
        effettivi.insert(QStringLiteral("v9"),
                         ultima.importi.value(QStringLiteral("v9")).value_or(0) + 765.5);
        QVERIFY(a.salvaConsuntivo(7, ultima.numero, effettivi).ok());
        break;
    }
    case 3:
        QVERIFY(a.salvaModello(Modello{20, QStringLiteral("Ghiera rifatta")}).ok());
        break;
    case 4:
        QCOMPARE(*a.duplicaModello(7), std::optional<qint32>(108));
        break;
    case 5:
        QVERIFY(*a.eliminaModello(12));
        break;
    }
    QTRY_COMPARE(cella(e, codice, colonna), atteso);
    QVERIFY(b.messaggi.testi().isEmpty());
}

// Another program's commit to the register shows within a few seconds with no action, and at
// once when the window becomes active; when nothing changed, activating it reads nothing.
void TestFrmElenco::scrittureDiUnAltroProgramma() {
    Banco b;
    frmElenco* e = b.apri();
    QSignalSpy letture(&e->modello(), &QAbstractItemModel::modelReset);
    QEvent attiva(QEvent::WindowActivate);
    // The test's own connection to the register is another program's.
    b.db.sql(QStringLiteral("INSERT INTO Modello (codice, descr) VALUES (900, 'Dall''altro programma')"));
    QApplication::sendEvent(e, &attiva);
    QCOMPARE(cella(e, 900, ElencoModelli::Descrizione), QStringLiteral("Dall'altro programma"));
    QCOMPARE(conteggio(e), QStringLiteral("6 modelli"));
    const int dopo = int(letture.size());
    QCOMPARE(dopo, 1);
    if (!ArchivioTemporaneo::suServer()) {
        // A file tells whether another program wrote: activating reads nothing when none did...
        QApplication::sendEvent(e, &attiva);
        QCOMPARE(int(letture.size()), dopo);
        // ...and a commit shows without any action.
        b.db.sql(QStringLiteral("UPDATE Modello SET descr = 'Rinominato altrove' WHERE codice = 3"));
        QTRY_COMPARE_WITH_TIMEOUT(cella(e, 3, ElencoModelli::Descrizione),
                                  QStringLiteral("Rinominato altrove"), 6000);
    }
}

void TestFrmElenco::colonneAlContenuto() {
    Banco b;
    RigaOfferta o;
    o.codice = 1;
    o.cliente = QStringLiteral("Officine Meccaniche Lombarde di Precisione S.p.A.");
    o.data = QDate(2026, 3, 1);
    QVERIFY(b.db.archivio().salvaOfferta(o).ok());
    QVERIFY(b.db.archivio().salvaModello({2, QStringLiteral("Coperchio per frigorifero (copia)")}).ok());
    frmElenco* e = b.apri();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QTableView* t = tabella(e);
    const QAbstractItemView* vista = t;
    QHeaderView* testata = t->horizontalHeader();
    // Every column but the description, which takes the rest, shows its heading and its
    // values whole ("Scostamento consuntivo", the long customer).
    for (int c = 0; c < ElencoModelli::NumeroColonne; ++c) {
        if (c == ElencoModelli::Descrizione)
            continue;
        const QString nome = t->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(testata->sectionSize(c) >= testata->sectionSizeHint(c), qPrintable(nome));
        QVERIFY2(testata->sectionSize(c) >= vista->sizeHintForColumn(c), qPrintable(nome));
    }
    // The window widened for them, and stays on the screen.
    QVERIFY(e->frameGeometry().width() <= e->screen()->availableGeometry().width());
    QVERIFY(testata->sectionSize(ElencoModelli::Descrizione) > 0);
    // A shortened description keeps its end, "(copia)".
    QCOMPARE(t->textElideMode(), Qt::ElideMiddle);
}

void TestFrmElenco::colonneAlValoreLontano() {
    // The widest customer far below what a window shows, and beyond the thousand rows a view
    // measures of a column: its column still shows it whole.
    ArchivioTemporaneo db;
    for (qint32 codice = 1; codice <= 1200; ++codice)
        QVERIFY(db.archivio().salvaModello({codice, QStringLiteral("Modello %1").arg(codice)}).ok());
    RigaOfferta o;
    o.codice = 1150;
    o.cliente = QStringLiteral("Officine Meccaniche Lombarde di Precisione S.p.A. di Lumezzane");
    o.data = QDate(2026, 3, 1);
    QVERIFY(db.archivio().salvaOfferta(o).ok());
    FintiMessaggi messaggi;
    frmElenco e(db.archivio(), messaggi);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QTableView* t = tabella(&e);
    QCOMPARE(e.modello().totali(), 1200);
    QCOMPARE(cella(&e, 1150, ElencoModelli::Cliente), o.cliente);
    QVERIFY(t->horizontalHeader()->sectionSize(ElencoModelli::Cliente) >
            t->fontMetrics().horizontalAdvance(o.cliente));
    QVERIFY(e.frameGeometry().width() <= e.screen()->availableGeometry().width());
}

void TestFrmElenco::ricordaLeColonne() {
    Banco b;
    frmElenco* e = b.apri();
    QHeaderView* testata = tabella(e)->horizontalHeader();
    testata->resizeSection(ElencoModelli::Cliente, 333);
    testata->resizeSection(ElencoModelli::Totale, 155);
    e->resize(901, 502);
    e->close();
    QTRY_VERIFY(!b.principale->findChild<frmElenco*>());
    // As the program keeps it between sessions: the main window's blob.
    const QByteArray disposizione = b.principale->geometriaElenco();
    b.principale->impostaGeometriaElenco({});
    b.principale->impostaGeometriaElenco(disposizione);
    e = b.apri();
    testata = tabella(e)->horizontalHeader();
    QCOMPARE(testata->sectionSize(ElencoModelli::Cliente), 333);
    QCOMPARE(testata->sectionSize(ElencoModelli::Totale), 155);
    QCOMPARE(e->size(), QSize(901, 502));
    // A blob of an earlier version, the geometry alone, still gives the size.
    e->resize(640, 480);
    const QByteArray soloGeometria = e->saveGeometry();
    e->close();
    QTRY_VERIFY(!b.principale->findChild<frmElenco*>());
    b.principale->impostaGeometriaElenco(soloGeometria);
    e = b.apri();
    QCOMPARE(e->size(), QSize(640, 480));
}

QTEST_MAIN(TestFrmElenco)
#include "test_frmelenco.moc"
