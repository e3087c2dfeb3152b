// The quick quote from a part file through the real windows: the main window's menu item and
// drop, the quote of the box against the same values typed into the four sheets by hand, what
// "Crea modello", "Apri nei fogli" and "Annulla" store, a part that cannot be measured, several
// files at once (one broken, "Annulla" between two) and the choices handed to the reader.

#include "app/frmmain.h"
#include "core/numeri.h"
#include "core/parametri.h"
#include "core/statopreventivo.h"
#include "quick/avviorapido.h"
#include "quick/frmpreventivirapidi.h"
#include "quick/frmpreventivorapido.h"
#include "quick/frmregolepreventivorapido.h"
#include "sheets/frmcosti.h"
#include "sheets/frmlavorazioni.h"
#include "sheets/frmmateriali.h"
#include "store/archivio.h"
#include "summary/frmcalcolo.h"
#include "tests/quick/misuratorefinto.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintaaperturaparametri.h"
#include "tests/support/fintaautomazione.h"
#include "tests/support/fintimessaggi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace offertix;

namespace {

void premi(QWidget* finestra, const char* nome) {
    auto* p = finestra->findChild<QAbstractButton*>(QLatin1String(nome));
    QVERIFY2(p, nome);
    QVERIFY2(p->isEnabled(), nome);
    p->click();
}

// A number as the estimator types it in the session's form.
QString n(const char* conPunto) {
    return Numeri::localizza(conPunto);
}

QString etichetta(QWidget* finestra, const QString& nome) {
    auto* l = finestra->findChild<QLabel*>(nome);
    return l ? l->text() : QStringLiteral("<manca %1>").arg(nome);
}

template <class T> T* finestraAperta(const char* nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nome) && w->isVisible())
            return qobject_cast<T*>(w);
    return nullptr;
}

// Drops the files on a widget, as the window system would.
bool lascia(QWidget* w, const QStringList& file) {
    QMimeData dati;
    QList<QUrl> indirizzi;
    for (const QString& f : file)
        indirizzi << QUrl::fromLocalFile(f);
    dati.setUrls(indirizzi);
    const QPoint dove(w->width() / 2, w->height() / 2);
    QDragEnterEvent entra(dove, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &entra);
    if (!entra.isAccepted())
        return false;
    QDropEvent lascia(QPointF(dove), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &lascia);
    return lascia.isAccepted();
}

// The main window with the real sheets on a register holding the default rates, and the quick
// quote reading through the fake seam.
struct Banco {
    Banco() {
        QVERIFY(db.archivio().salvaParametri(Parametri::predefiniti()).ok());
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
        // The file dialog stands aside: an empty list is the estimator choosing scelti.
        finestre.rapido = [this](QWidget*, const QStringList& file, const SeguitoRapido& seguito) {
            richieste << file;
            return AvvioRapido::apri(file.isEmpty() ? scelti : file, db.archivio(), messaggi, &misuratore,
                                     seguito);
        };
        principale = std::make_unique<frmMain>(db.archivio(), stato, messaggi, finestre);
        principale->show();
    }
    ~Banco() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != principale.get() && w->objectName().startsWith(QLatin1String("frmPreventiv")))
                delete w;
    }
    QString file(const char* nome) const { return db.cartella() + QLatin1Char('/') + QLatin1String(nome); }
    // Opens the quick quote from the "&File" menu.
    frmPreventivoRapido* daMenu(const QString& scelto) {
        scelti = {scelto};
        auto* voce = principale->findChild<QAction*>(QStringLiteral("PreventivoRapido"));
        if (!voce)
            return nullptr;
        voce->trigger();
        return finestraAperta<frmPreventivoRapido>("frmPreventivoRapido");
    }
    // Types into a sheet opened from the main window and confirms it.
    void conferma(const char* pulsante, const QList<QPair<const char*, QString>>& testi) {
        premi(principale.get(), pulsante);
        QWidget* foglio = nullptr;
        for (QWidget* f : {static_cast<QWidget*>(lavorazioni), static_cast<QWidget*>(materiali),
                           static_cast<QWidget*>(costi), static_cast<QWidget*>(calcolo)})
            if (f && f->isVisible())
                foglio = f;
        QVERIFY(foglio);
        QPointer<QWidget> aperto(foglio);
        for (const auto& [nome, testo] : testi) {
            auto* c = foglio->findChild<QLineEdit*>(QLatin1String(nome));
            QVERIFY2(c, nome);
            c->setText(testo);
        }
        if (foglio == calcolo)
            premi(foglio, "cmdAggiorna");
        premi(foglio, "Command8");
        QTRY_VERIFY2(aperto.isNull(), qPrintable(messaggi.testi().join(QLatin1Char('|'))));
    }
    int righe(const char* tabella) const { return db.righe(QLatin1String(tabella)); }
    int tutteLeRighe() const {
        int n = 0;
        for (const char* t : {"Modello", "Lavorazioni", "Materiali", "Costi", "Totali", "Revisioni"})
            n += righe(t);
        return n;
    }

    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    FintaAutomazione cad;
    FintaAperturaParametri parametri;
    MisuratoreFinto misuratore;
    QPointer<frmLavorazioni> lavorazioni;
    QPointer<frmMateriali> materiali;
    QPointer<frmCosti> costi;
    QPointer<frmCalcolo> calcolo;
    FinestreMain finestre;
    std::unique_ptr<frmMain> principale;
    QStringList scelti;
    QList<QStringList> richieste;
};

// The shop's rules of the box case: walls 40, floor 30, and shares that price every operation.
const RegoleRapido Regole{40, 30, 60, 40, 20};

} // namespace

class TestPreventivoRapido : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { OFFERTIX_RICHIEDI_SERVER(); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void scatolaComeAMano_data();
    void scatolaComeAMano();
    void annullaNonSalva();
    void pezzoSenzaSolido();
    void apriNeiFogli();
    void latiDiversi();
    void senzaParametri();
    void regoleRicalcolano();
    void scelteAlLettore();
    void piuSolidi();
    void mnemoniciDistinti();
    void treFileUnoGuasto();
    void annullaTraIFile();
    void trascinamentiRifiutati();
};

void TestPreventivoRapido::scatolaComeAMano_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("punto") << QLocale::c();
    QTest::newRow("virgola") << QLocale(QLocale::Italian, QLocale::Italy);
}

void TestPreventivoRapido::scatolaComeAMano() {
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    Banco b;
    Archivio& a = b.db.archivio();
    QVERIFY(a.salvaRegoleRapido(Regole).ok());

    // By hand: a model, then each sheet typed and confirmed. Each half's block is
    // (100 + 2·40) x (200 + 2·40) x (25 + 30) mm = 2.772 dm3, the part's half 0.5 dm3 of it,
    // its surface 35,000 mm2 = 3.5 dm2, nothing drilled, no EDM.
    QVERIFY(a.salvaModello(Modello{1, QStringLiteral("A mano")}).ok());
    b.principale->findChild<QAction*>(QStringLiteral("RileggiElenco"))->trigger();
    auto* codici = b.principale->findChild<QComboBox*>(QStringLiteral("cboCodice"));
    codici->setCurrentIndex(codici->findText(QStringLiteral("1")));
    emit codici->activated(codici->currentIndex());
    QCOMPARE(b.stato.CodiceModello, 1);
    QList<QPair<const char*, QString>> mezzi;
    for (const auto& campi : {std::array<const char*, 10>{"txt1", "txt2", "txt3", "txt4", "txt5", "txt6",
                                                          "txt8", "txt9", "txt11", "txt12"},
                              std::array<const char*, 10>{"txt18", "txt19", "txt24", "txt20", "txt21",
                                                          "txt22", "txt25", "txt26", "txt28", "txt29"}}) {
        const char* valori[] = {"60", "40", "25", "2.772", "2.272", "0.5", "20", "3.5", "2.272", "2.272"};
        for (int i = 0; i < 10; ++i)
            mezzi.append({campi[size_t(i)], n(valori[i])});
    }
    b.conferma("Command1", mezzi);
    b.conferma("Command2", {});
    b.conferma("Command3", {});
    b.conferma("Command4", {});
    QCOMPARE(b.messaggi.prendi(), QStringList{});

    // The quick quote of the box, from the menu.
    const QString file = b.file("scatola.step");
    b.misuratore.risposte.insert(file, scatola());
    frmPreventivoRapido* w = b.daMenu(file);
    QVERIFY(w);
    QCOMPARE(b.richieste, QList<QStringList>{QStringList{}});
    QCOMPARE(etichetta(w, "lblFile"), QDir::toNativeSeparators(file));
    for (const char* mezzo : {"matrice", "punzone"}) {
        const auto e = [&](const char* chiave) {
            return etichetta(w, QStringLiteral("%1.%2").arg(QLatin1String(mezzo), QLatin1String(chiave)));
        };
        QCOMPARE(e("blocco"), QStringLiteral("180 × 280 × 55"));
        QCOMPARE(e("grezzo"), n("2.772"));
        QCOMPARE(e("lavorato"), n("2.272"));
        QCOMPARE(e("calcolato"), n("0.5"));
        QCOMPARE(e("profondita"), QStringLiteral("25"));
        QCOMPARE(e("superficie"), n("3.5"));
        QCOMPARE(e("fresato"), QStringLiteral("60"));
    }
    // The eleven amounts as the hand-typed summary stored them, with two decimals.
    const Riga aMano = a.caricaRiga(Foglio::Totali, 1)->value();
    QVERIFY(aMano.value(QStringLiteral("v11")).value_or(0) > 0);
    for (int i = 1; i <= 11; ++i)
        QCOMPARE(etichetta(w, QStringLiteral("txt%1").arg(i)),
                 QLocale().toString(*aMano.value(QStringLiteral("v%1").arg(i)), 'f', 2));
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("txt11"))->font().bold());

    QPointer<QWidget> aperta(w);
    premi(w, "cmdCreaModello");
    QTRY_VERIFY(aperta.isNull());
    QCOMPARE(b.messaggi.prendi(), QStringList{});

    // The new model, shown by the main window, with every row as the hand-typed quote's.
    QCOMPARE(b.stato.CodiceModello, 2);
    QCOMPARE(b.stato.DescrModello, QStringLiteral("scatola"));
    QCOMPARE(b.principale->findChild<QComboBox*>(QStringLiteral("cboDescr"))->currentText(),
             QStringLiteral("scatola"));
    for (const Foglio f : {Foglio::Lavorazioni, Foglio::Materiali, Foglio::Costi, Foglio::Totali}) {
        const auto mano = a.caricaRiga(f, 1);
        const auto rapido = a.caricaRiga(f, 2);
        QVERIFY(mano.ok() && rapido.ok() && mano->has_value() && rapido->has_value());
        QCOMPARE(**rapido, **mano);
    }
    const auto revisioni = a.revisioni(2);
    QVERIFY(revisioni.ok());
    QCOMPARE(revisioni->size(), 1);
    QCOMPARE(revisioni->first().origine, OrigineRevisione::PreventivoRapido);
    QCOMPARE(revisioni->first().importi, aMano);
    QCOMPARE(a.revisioni(1)->first().origine, OrigineRevisione::Conferma);
}

void TestPreventivoRapido::annullaNonSalva() {
    Banco b;
    const QString file = b.file("scatola.stp");
    b.misuratore.risposte.insert(file, scatola());
    // Dropped on the main window; then "Annulla".
    QVERIFY(lascia(b.principale.get(), {file}));
    QTRY_VERIFY(finestraAperta<frmPreventivoRapido>("frmPreventivoRapido"));
    QCOMPARE(b.richieste, QList<QStringList>{QStringList{file}});
    auto* w = finestraAperta<frmPreventivoRapido>("frmPreventivoRapido");
    QVERIFY(w->preventivo().has_value());
    QPointer<QWidget> aperta(w);
    premi(w, "cmdAnnulla");
    QTRY_VERIFY(aperta.isNull());
    // And again, closed with Escape.
    w = b.daMenu(file);
    QVERIFY(w);
    aperta = w;
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(aperta.isNull());
    QCOMPARE(b.tutteLeRighe(), 0);
    QCOMPARE(b.stato.CodiceModello, 0);
    QCOMPARE(b.messaggi.prendi(), QStringList{});
}

void TestPreventivoRapido::pezzoSenzaSolido() {
    Banco b;
    const QString file = b.file("vuoto.step");
    b.misuratore.risposte.insert(file, Errore{QStringLiteral("il file non contiene un solido")});
    frmPreventivoRapido* w = b.daMenu(file);
    QVERIFY(w);
    auto* motivo = w->findChild<QLabel*>(QStringLiteral("lblMotivo"));
    QVERIFY(motivo->isVisible());
    QVERIFY2(motivo->text().contains(QLatin1String("il file non contiene un solido")),
             qPrintable(motivo->text()));
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("cmdCreaModello"))->isEnabled());
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("cmdApriNeiFogli"))->isEnabled());
    QCOMPARE(etichetta(w, "txt11"), QString());
    // The window stays usable: another choice can be read.
    b.misuratore.risposte.insert(file, scatola());
    w->findChild<QComboBox*>(QStringLiteral("cboApertura"))->setCurrentIndex(0);
    premi(w, "cmdRicalcola");
    QVERIFY(!motivo->isVisible());
    QVERIFY(w->findChild<QPushButton*>(QStringLiteral("cmdCreaModello"))->isEnabled());
    w->close();
    QCOMPARE(b.tutteLeRighe(), 0);
    QCOMPARE(b.messaggi.prendi(), QStringList{});
}

void TestPreventivoRapido::apriNeiFogli() {
    Banco b;
    QVERIFY(b.db.archivio().salvaRegoleRapido(Regole).ok());
    const QString file = b.file("coperchio.v2.iges");
    b.misuratore.risposte.insert(file, scatola());
    frmPreventivoRapido* w = b.daMenu(file);
    QVERIFY(w);
    premi(w, "cmdApriNeiFogli");
    // The model only; its machining sheet open and filled in, nothing of it stored.
    QTRY_VERIFY(b.lavorazioni && b.lavorazioni->isVisible());
    QCOMPARE(b.stato.CodiceModello, 1);
    QCOMPARE(b.stato.DescrModello, QStringLiteral("coperchio.v2"));
    QCOMPARE(b.righe("Modello"), 1);
    QCOMPARE(b.righe("Lavorazioni") + b.righe("Totali") + b.righe("Revisioni"), 0);
    const auto campo = [&](const char* nome) {
        return b.lavorazioni->findChild<QLineEdit*>(QLatin1String(nome))->text();
    };
    QCOMPARE(campo("txt4"), n("2.772"));
    QCOMPARE(campo("txt22"), n("0.5"));
    QCOMPARE(campo("txt26"), n("3.5"));
    QCOMPARE(campo("txt1"), QStringLiteral("60"));
    QVERIFY(Numeri::leggi(campo("txt35")).value_or(0) > 0);
    // Another quick quote cannot open the sheet over the one the estimator is refining.
    const QString altro = b.file("altro.brep");
    b.misuratore.risposte.insert(altro, scatola());
    w = b.daMenu(altro);
    QVERIFY(w);
    premi(w, "cmdApriNeiFogli");
    QCOMPARE(b.messaggi.prendi().size(), 1);
    QCOMPARE(b.righe("Modello"), 1);
    w->close();
    // The estimator's confirm stores the sheet.
    QPointer<QWidget> foglio(b.lavorazioni.data());
    premi(b.lavorazioni, "Command8");
    QTRY_VERIFY(foglio.isNull());
    QCOMPARE(b.db.archivio().caricaRiga(Foglio::Lavorazioni, 1)->value().value(QStringLiteral("v4")),
             std::optional<double>(2.772));
}

void TestPreventivoRapido::latiDiversi() {
    // A part taller on the die's side, with a smaller footprint on the punch's: each half gets
    // its own side's figures, the punch's depth in its own field.
    Banco b;
    const QString file = b.file("pezzo.step");
    cad::MisureRapide m = scatola();
    m.matrice = cad::LatoParte{30, 600000, 40000, {100, 200}};
    m.punzone = cad::LatoParte{20, 400000, 30000, {90, 190}};
    b.misuratore.risposte.insert(file, m);
    frmPreventivoRapido* w = b.daMenu(file);
    QVERIFY(w);
    QCOMPARE(etichetta(w, "matrice.blocco"), QStringLiteral("180 × 280 × 60"));
    QCOMPARE(etichetta(w, "punzone.blocco"), QStringLiteral("170 × 270 × 50"));
    const Testi& t = w->preventivo()->lavorazioni;
    const QList<QPair<const char*, const char*>> attesi = {
        {"txt3", "30"},     {"txt4", "3.024"},  {"txt5", "2.424"}, {"txt6", "0.6"}, {"txt9", "4"},
        {"txt11", "2.424"}, {"txt12", "2.424"}, {"txt13", "0"},    {"txt15", "0"},  {"txt24", "20"},
        {"txt20", "2.295"}, {"txt21", "1.895"}, {"txt22", "0.4"},  {"txt26", "3"},  {"txt28", "1.895"},
        {"txt29", "1.895"}, {"txt30", "0"},     {"txt32", "0"}};
    for (const auto& [campo, atteso] : attesi)
        QVERIFY2(
            t.value(QLatin1String(campo)) == n(atteso),
            qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(campo), t.value(QLatin1String(campo)))));
    // The materials sheet opens on the two raw blocks the machining published.
    QCOMPARE(w->preventivo()->materiali.value(QStringLiteral("txt1")), n("3.024"));
    QCOMPARE(w->preventivo()->materiali.value(QStringLiteral("txt7")), n("2.295"));
    w->close();
}

void TestPreventivoRapido::senzaParametri() {
    // No rates stored: the reason is shown, and nothing can be stored.
    Banco b;
    b.db.sql(QStringLiteral("DELETE FROM Parametri"));
    const QString file = b.file("scatola.step");
    b.misuratore.risposte.insert(file, scatola());
    frmPreventivoRapido* w = b.daMenu(file);
    QVERIFY(w);
    QVERIFY(!w->preventivo());
    QCOMPARE(etichetta(w, "lblMotivo"),
             QStringLiteral("Parametri non impostati: aprire «Parametri» e confermare !"));
    QCOMPARE(etichetta(w, "matrice.altezza"), QStringLiteral("25"));
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("cmdCreaModello"))->isEnabled());
    w->close();
    QCOMPARE(b.tutteLeRighe(), 0);
}

void TestPreventivoRapido::regoleRicalcolano() {
    Banco b;
    const QString file = b.file("scatola.step");
    b.misuratore.risposte.insert(file, scatola());
    frmPreventivoRapido* w = b.daMenu(file);
    QVERIFY(w);
    // The defaults while none are stored.
    QCOMPARE(etichetta(w, "matrice.blocco"), QStringLiteral("180 × 280 × 55"));
    QCOMPARE(etichetta(w, "matrice.fresato"), QStringLiteral("100"));
    bool vista = false;
    QTimer::singleShot(0, this, [&] {
        auto* regole = finestraAperta<QDialog>("frmRegolePreventivoRapido");
        QVERIFY(regole);
        vista = true;
        QCOMPARE(regole->findChild<QLineEdit*>(QStringLiteral("txtMuro"))->text(), QStringLiteral("40"));
        regole->findChild<QLineEdit*>(QStringLiteral("txtMuro"))->setText(QStringLiteral("50"));
        regole->findChild<QLineEdit*>(QStringLiteral("txtFondo"))->setText(QStringLiteral("10"));
        regole->findChild<QLineEdit*>(QStringLiteral("txtFresato"))->setText(QStringLiteral("70"));
        premi(regole, "cmdConferma");
    });
    premi(w, "cmdRegole");
    QVERIFY(vista);
    QCOMPARE(etichetta(w, "punzone.blocco"), QStringLiteral("200 × 300 × 35"));
    QCOMPARE(etichetta(w, "punzone.grezzo"), n("2.1"));
    QCOMPARE(etichetta(w, "punzone.fresato"), QStringLiteral("70"));
    QCOMPARE(b.misuratore.chiamate.size(), 1); // the rules need no new reading
    QCOMPARE(b.db.archivio().leggiRegoleRapido()->value(), (RegoleRapido{50, 10, 70, 0, 100}));
    w->close();
}

void TestPreventivoRapido::scelteAlLettore() {
    Banco b;
    const QString file = b.file("scatola.step");
    b.misuratore.risposte.insert(file, scatola());
    frmPreventivoRapido* w = b.daMenu(file);
    QVERIFY(w);
    QCOMPARE(b.misuratore.chiamate.size(), 1);
    QCOMPARE(b.misuratore.chiamate.last().second, cad::SceltaRapida{});
    w->findChild<QComboBox*>(QStringLiteral("cboApertura"))->setCurrentIndex(0);
    premi(w, "optPianoQuota");
    auto* quota = w->findChild<QLineEdit*>(QStringLiteral("txtPiano"));
    // The height found is offered to be adjusted; typed, it is read in the session's form.
    QCOMPARE(quota->text(), QStringLiteral("25"));
    quota->setText(n("12.5"));
    premi(w, "cmdRicalcola");
    QCOMPARE(b.misuratore.chiamate.size(), 2);
    QCOMPARE(b.misuratore.chiamate.last().second, (cad::SceltaRapida{cad::Asse::X, 12.5, 0}));
    // Nothing changed: no reading.
    premi(w, "cmdRicalcola");
    QCOMPARE(b.misuratore.chiamate.size(), 2);
    // A height that is not a number is named, and nothing is read.
    quota->setText(QStringLiteral("dodici"));
    premi(w, "cmdRicalcola");
    QCOMPARE(b.misuratore.chiamate.size(), 2);
    const QStringList testi = b.messaggi.prendi();
    QCOMPARE(testi.size(), 1);
    QVERIFY2(testi.first().contains(QStringLiteral("«a quota (mm)»")), qPrintable(testi.first()));
    w->close();
}

void TestPreventivoRapido::piuSolidi() {
    Banco b;
    const QString file = b.file("gruppo.step");
    cad::MisureRapide m = scatola();
    m.solidi = 3;
    m.solido = 2;
    m.ilPiuGrande = true;
    m.nomeSolido = QStringLiteral("Corpo");
    b.misuratore.risposte.insert(file, m);
    frmPreventivoRapido* w = b.daMenu(file);
    QVERIFY(w);
    QVERIFY2(
        etichetta(w, "lblNota").contains(QStringLiteral("3 solidi: misurato il più grande, il n. 2 «Corpo»")),
        qPrintable(etichetta(w, "lblNota")));
    auto* solido = w->findChild<QComboBox*>(QStringLiteral("cboSolido"));
    QVERIFY(solido->isEnabled());
    QCOMPARE(solido->count(), 4);
    solido->setCurrentIndex(3);
    premi(w, "cmdRicalcola");
    QCOMPARE(b.misuratore.chiamate.last().second.solido, 3);
    w->close();
}

void TestPreventivoRapido::mnemoniciDistinti() {
    Banco b;
    const QString file = b.file("scatola.step");
    b.misuratore.risposte.insert(file, scatola());
    frmPreventivoRapido* w = b.daMenu(file);
    QVERIFY(w);
    QStringList testi;
    for (QAbstractButton* p : w->findChildren<QAbstractButton*>())
        testi << p->text();
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy())
            testi << l->text();
    QStringList lettere;
    for (const QString& t : testi) {
        const auto m = QRegularExpression(QStringLiteral("&([^&])")).match(t);
        if (m.hasMatch())
            lettere << m.captured(1).toLower();
    }
    QCOMPARE(lettere.size(), 8);
    QCOMPARE(lettere.removeDuplicates(), 0);
    w->close();
}

void TestPreventivoRapido::treFileUnoGuasto() {
    Banco b;
    const QStringList file = {b.file("primo.step"), b.file("rotto.step"), b.file("terzo.stp")};
    b.misuratore.risposte.insert(file[0], scatola());
    b.misuratore.risposte.insert(file[1], Errore{QStringLiteral("il file è troncato")});
    cad::MisureRapide piuAlto = scatola();
    piuAlto.matrice.altezzaMm = 60;
    b.misuratore.risposte.insert(file[2], piuAlto);
    QVERIFY(lascia(b.principale.get(), file));
    QTRY_VERIFY(finestraAperta<frmPreventiviRapidi>("frmPreventiviRapidi"));
    auto* w = finestraAperta<frmPreventiviRapidi>("frmPreventiviRapidi");
    auto* elenco = w->findChild<QTableWidget*>(QStringLiteral("tblPreventivi"));
    QCOMPARE(elenco->rowCount(), 3);
    QCOMPARE(elenco->item(1, 2)->text(), QStringLiteral("il file è troncato"));
    QCOMPARE(elenco->item(1, 1)->text(), QString());
    QVERIFY(!elenco->item(0, 1)->text().isEmpty());
    // A taller die side makes a larger block, so a dearer quote.
    QVERIFY(Numeri::leggi(w->voci()[2].preventivo->riepilogo.value(QStringLiteral("txt11"))).value() >
            Numeri::leggi(w->voci()[0].preventivo->riepilogo.value(QStringLiteral("txt11"))).value());
    premi(w, "cmdCreaModelli");
    QCOMPARE(etichetta(w, "lblEsito"), QStringLiteral("Creati 2 modelli."));
    QCOMPARE(w->findChild<QProgressBar*>(QStringLiteral("prgCreazione"))->value(), 2);
    Archivio& a = b.db.archivio();
    const auto modelli = a.modelli();
    QCOMPARE(modelli->size(), 2);
    QCOMPARE(modelli->at(0).descr, QStringLiteral("primo"));
    QCOMPARE(modelli->at(1).descr, QStringLiteral("terzo"));
    for (const Modello& m : *modelli) {
        const qint32 c = m.codice;
        const auto& voce = w->voci()[m.descr == QLatin1String("primo") ? 0 : 2];
        QCOMPARE(voce.codice, std::optional<qint32>(c));
        QCOMPARE(a.caricaRiga(Foglio::Lavorazioni, c)->value(), voce.preventivo->rigaLavorazioni);
        QCOMPARE(a.caricaRiga(Foglio::Totali, c)->value(), voce.preventivo->rigaTotali);
        QCOMPARE(a.revisioni(c)->first().origine, OrigineRevisione::PreventivoRapido);
    }
    QCOMPARE(elenco->item(1, 2)->text(), QStringLiteral("il file è troncato"));
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("cmdCreaModelli"))->isEnabled());
    // The main window shows the last model made.
    QCOMPARE(b.stato.CodiceModello, modelli->at(1).codice);
    QCOMPARE(b.messaggi.prendi(), QStringList{});
    w->close();
}

void TestPreventivoRapido::annullaTraIFile() {
    Banco b;
    QStringList file;
    for (const char* nome : {"a.step", "b.step", "c.step"}) {
        file << b.file(nome);
        b.misuratore.risposte.insert(file.last(), scatola());
    }
    QVERIFY(lascia(b.principale.get(), file));
    QTRY_VERIFY(finestraAperta<frmPreventiviRapidi>("frmPreventiviRapidi"));
    auto* w = finestraAperta<frmPreventiviRapidi>("frmPreventiviRapidi");
    // "Annulla" pressed while the first file's model is being made.
    connect(w, &frmPreventiviRapidi::modelloCreato, this, [w](int riga, qint32) {
        if (riga == 0)
            w->findChild<QPushButton*>(QStringLiteral("cmdAnnulla"))->click();
    });
    premi(w, "cmdCreaModelli");
    QVERIFY(w->isVisible());
    QCOMPARE(etichetta(w, "lblEsito"), QStringLiteral("Creato 1 modello; 2 non salvati."));
    QCOMPARE(b.righe("Modello"), 1);
    QCOMPARE(b.righe("Totali"), 1);
    QCOMPARE(b.righe("Lavorazioni"), 1);
    QCOMPARE(b.db.archivio().modelli()->first().descr, QStringLiteral("a"));
    // The rest can still be made.
    premi(w, "cmdCreaModelli");
    QCOMPARE(b.righe("Modello"), 3);
    QPointer<QWidget> aperta(w);
    premi(w, "cmdAnnulla");
    QTRY_VERIFY(aperta.isNull());
}

void TestPreventivoRapido::trascinamentiRifiutati() {
    Banco b;
    QVERIFY(!lascia(b.principale.get(), {b.file("disegno.pdf")}));
    QVERIFY(!lascia(b.principale.get(), {}));
    QCoreApplication::processEvents();
    QVERIFY(b.richieste.isEmpty());
    // Only the part files of a mixed drop.
    const QString parte = b.file("PEZZO.STEP");
    b.misuratore.risposte.insert(parte, scatola());
    QVERIFY(lascia(b.principale.get(), {b.file("nota.txt"), parte}));
    QTRY_COMPARE(b.richieste, QList<QStringList>{QStringList{parte}});
}

QTEST_MAIN(TestPreventivoRapido)
#include "test_preventivorapido.moc"
