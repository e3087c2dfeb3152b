// The main window and the model register: new, save, choose, delete, exit, and opening the
// other windows once each. With the store's check aside, the lists fill from the list read on
// the check's connection after the window shows, and the user's first key before then finds
// them filled.

#include "app/frmmain.h"
#include "core/statopreventivo.h"
#include "store/apertura.h"
#include "store/archivio.h"
#include "store/motorefile.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace offertix;

namespace {

struct Banco {
    ArchivioTemporaneo db{300};
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    std::unique_ptr<frmMain> finestra;

    void apri(FinestreMain finestre = {}) {
        finestra = std::make_unique<frmMain>(db.archivio(), stato, messaggi, std::move(finestre));
        finestra->show();
    }
    QComboBox* codice() { return finestra->findChild<QComboBox*>(QStringLiteral("cboCodice")); }
    QComboBox* descr() { return finestra->findChild<QComboBox*>(QStringLiteral("cboDescr")); }
    void premi(const char* nome) {
        auto* p = finestra->findChild<QPushButton*>(QLatin1String(nome));
        QVERIFY2(p, nome);
        p->click();
    }
    void scegli(QComboBox* box, const QString& testo) {
        const int i = box->findText(testo);
        QVERIFY2(i >= 0, qPrintable(testo));
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    void salva(const QString& c, const QString& d) {
        codice()->setEditText(c);
        descr()->setEditText(d);
        premi("cmdSalva");
    }
    QStringList voci(QComboBox* box) {
        QStringList v;
        for (int i = 0; i < box->count(); ++i)
            v << box->itemText(i);
        return v;
    }
};

// Types the text into the box: true when the box shows it as typed.
bool scriveEMostra(QComboBox* box, const QString& testo) {
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), testo);
    return box->lineEdit()->echoMode() == QLineEdit::Normal && box->lineEdit()->displayText() == testo;
}

} // namespace

class TestFrmMain : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }
    void aspetto();
    void nuovoProponeIlCodiceSeguente_data();
    void nuovoProponeIlCodiceSeguente();
    void nuovoAlCodiceMassimo();
    void nuovoAzzeraITotali();
    void salvaAggiungeSenzaRendereCorrente();
    void salvaCodiceEsistenteRinomina();
    void salvaRifiuta_data();
    void salvaRifiuta();
    void sceltaPerCodiceEPerDescrizione();
    void salvaFallitaTieneITesti();
    void eliminaCodiceSconosciuto();
    void eliminaConTestoNumericoIniziale();
    void eliminaModelloCorrenteNonRestaCorrente();
    void eliminaNoNonTocca();
    void uscita();
    void apreOgniFinestraUnaVolta();
    void menuFileDelPreventivo();
    void elencoLettoInDisparte();
    void tastoPrimaDellElenco();
    void testoVisibileDopoIlRiempimento();
    void chiusuraConUnCodiceScritto();
};

void TestFrmMain::aspetto() {
    Banco b;
    b.apri();
    QCOMPARE(b.finestra->objectName(), QStringLiteral("frmMain"));
    // On a server the title also names the register.
    QCOMPARE(b.finestra->windowTitle(), ArchivioTemporaneo::suServer() ? QStringLiteral("Preventivo — prova@server")
                                                                       : QStringLiteral("Preventivo"));
    const QList<QPair<const char*, const char*>> pulsanti = {
        {"cmdNuovo", "&Nuovo"},
        {"cmdSalva", "&Salva"},
        {"cmdElimina", "&Elimina"},
        {"Command5", "&Parametri"},
        {"Command1", "1) Calcolo costi di lavorazione"},
        {"Command2", "2) Calcolo costo dei materiali  "},
        {"Command3", "3) Calcolo costi aggiuntivi        "},
        {"Command4", "4) Visualizza preventivo           "},
    };
    for (const auto& [nome, testo] : pulsanti) {
        auto* p = b.finestra->findChild<QPushButton*>(QLatin1String(nome));
        QVERIFY2(p, nome);
        QCOMPARE(p->text(), QString::fromUtf8(testo));
    }
    const QList<QPair<const char*, const char*>> voci = {
        {"Esci", "&Esci"},
        {"Lavorazione", "Costi &Lavorazione"},
        {"Materiali", "Costi &Materiali"},
        {"Aggiuntivi", "Costi &Aggiuntivi"},
        {"Preventivo", "&Visualizza Preventivo"},
        {"Parametri", "&Parametri"},
    };
    for (const auto& [nome, testo] : voci) {
        auto* a = b.finestra->findChild<QAction*>(QLatin1String(nome));
        QVERIFY2(a, nome);
        QCOMPARE(a->text(), QString::fromUtf8(testo));
    }
    QCOMPARE(b.finestra->findChild<QAction*>(QStringLiteral("Esci"))->shortcut(), QKeySequence(Qt::Key_F12));
    QStringList menu;
    for (QAction* a : b.finestra->menuBar()->actions())
        menu << a->text();
    QCOMPARE(menu, (QStringList{"&File", "&Lavorazioni", "&Parametri"}));
    QCOMPARE(b.codice()->font().pointSizeF(), 9.75);

    // Every control lies inside the client area, whole.
    QWidget* centro = b.finestra->centralWidget();
    for (QWidget* w : centro->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow())
            continue;
        const QRect r(w->mapTo(centro, QPoint(0, 0)), w->size());
        QVERIFY2(centro->rect().contains(r), qPrintable(w->objectName()));
    }
    auto* frame = b.finestra->findChild<QGroupBox*>(QStringLiteral("Frame1"));
    QCOMPARE(frame->geometry(), QRect(0, 8, 657, 153));
}

void TestFrmMain::nuovoProponeIlCodiceSeguente_data() {
    QTest::addColumn<QList<int>>("codici");
    QTest::addColumn<QString>("proposto");
    QTest::newRow("registro vuoto") << QList<int>{} << "1";
    QTest::newRow("3 e 7") << QList<int>{3, 7} << "8";
    QTest::newRow("negativo") << QList<int>{-4} << "-3";
}

void TestFrmMain::nuovoProponeIlCodiceSeguente() {
    QFETCH(QList<int>, codici);
    QFETCH(QString, proposto);
    Banco b;
    for (int c : codici)
        QVERIFY(b.db.archivio().salvaModello({c, QStringLiteral("m")}).ok());
    b.apri();
    b.descr()->setEditText(QStringLiteral("vecchio"));
    b.premi("cmdNuovo");
    QCOMPARE(b.codice()->currentText(), proposto);
    QCOMPARE(b.descr()->currentText(), QString());
    QVERIFY(b.messaggi.testi().isEmpty());
    QCOMPARE(b.db.righe(QStringLiteral("Modello")), codici.size()); // nothing written
}

void TestFrmMain::nuovoAlCodiceMassimo() {
    Banco b;
    QVERIFY(b.db.archivio().salvaModello({2147483647, QStringLiteral("ultimo")}).ok());
    b.apri();
    b.stato.CodiceModello = 4;
    b.premi("cmdNuovo");
    QCOMPARE(b.messaggi.testi().size(), 1);
    QVERIFY(b.messaggi.testi().first().contains(QStringLiteral("2147483647")));
    QCOMPARE(b.codice()->currentText(), QString());
    QCOMPARE(b.stato.CodiceModello, 4);
}

void TestFrmMain::nuovoAzzeraITotali() {
    Banco b;
    b.apri();
    StatoPreventivo& s = b.stato;
    s.CodiceModello = 3;
    s.DescrModello = QStringLiteral("Tappo");
    s.TotaliValidi = false;
    for (double* m : {&s.CostoLavorazione, &s.CostoProgettazione, &s.CostoMateriali, &s.CostoPortastampo,
                      &s.CostoNormalizzati, &s.CostoIniezione, &s.CostoCarrelli, &s.CostoTrattamenti,
                      &s.CostoAggiuntivi, &s.CostoTotMateriali, &s.VolGrezzoMatrice, &s.VolCalcMatrice,
                      &s.VolCalcPunzone, &s.VolGrezzoPunzone})
        *m = 11;
    b.premi("cmdNuovo");
    QCOMPARE(s.CodiceModello, 0);
    QVERIFY(s.TotaliValidi);
    for (double m : {s.CostoLavorazione, s.CostoProgettazione, s.CostoMateriali, s.CostoPortastampo,
                     s.CostoNormalizzati, s.CostoIniezione, s.CostoCarrelli, s.CostoTrattamenti})
        QCOMPARE(m, 0.0);
    // These belong to no single sheet total and are kept.
    for (double m : {s.CostoAggiuntivi, s.CostoTotMateriali, s.VolGrezzoMatrice, s.VolCalcMatrice,
                     s.VolCalcPunzone, s.VolGrezzoPunzone})
        QCOMPARE(m, 11.0);
    QCOMPARE(s.DescrModello, QStringLiteral("Tappo"));
}

void TestFrmMain::salvaAggiungeSenzaRendereCorrente() {
    Banco b;
    b.apri();
    b.premi("cmdNuovo");
    b.descr()->setEditText(QStringLiteral("Coperchio"));
    b.premi("cmdSalva");
    QCOMPARE(b.messaggi.prendi(), QStringList{"Nuovo modello aggiunto !"});
    QCOMPARE(b.codice()->currentText(), QString());
    QCOMPARE(b.descr()->currentText(), QString());
    QCOMPARE(b.voci(b.codice()), QStringList{"1"});
    QCOMPARE(b.voci(b.descr()), QStringList{"Coperchio"});
    QCOMPARE(b.stato.CodiceModello, 0);
    QVERIFY(b.stato.TotaliValidi);
}

void TestFrmMain::salvaCodiceEsistenteRinomina() {
    Banco b;
    QVERIFY(b.db.archivio().salvaModello({3, QStringLiteral("Tappo")}).ok());
    QVERIFY(b.db.archivio().salvaModello({7, QStringLiteral("Vaso")}).ok());
    b.apri();
    b.salva(QStringLiteral("3"), QStringLiteral("Tappo grande"));
    QCOMPARE(b.messaggi.prendi(), QStringList{"Descrizione del modello aggiornata !"});
    QCOMPARE(b.voci(b.codice()), (QStringList{"3", "7"}));
    QCOMPARE(b.voci(b.descr()), (QStringList{"Tappo grande", "Vaso"}));
    QCOMPARE(b.db.righe(QStringLiteral("Modello")), 2);
}

void TestFrmMain::salvaRifiuta_data() {
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("descr");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("senza codice") << ""
                                  << "Vaso"
                                  << "Manca il codice !";
    QTest::newRow("senza descrizione") << "4"
                                       << ""
                                       << "Manca la descrizione !";
    QTest::newRow("lettere") << "abc"
                             << "Vaso"
                             << "Codice non valido !";
    QTest::newRow("12abc") << "12abc"
                           << "Vaso"
                           << "Codice non valido !";
    QTest::newRow("oltre 32 bit") << "2147483648"
                                  << "Vaso"
                                  << "Codice non valido !";
}

void TestFrmMain::salvaRifiuta() {
    QFETCH(QString, codice);
    QFETCH(QString, descr);
    QFETCH(QString, messaggio);
    Banco b;
    b.apri();
    b.salva(codice, descr);
    QCOMPARE(b.messaggi.prendi(), QStringList{messaggio});
    QCOMPARE(b.db.righe(QStringLiteral("Modello")), 0);
    QCOMPARE(b.codice()->currentText(), codice);
    QCOMPARE(b.descr()->currentText(), descr);
}

void TestFrmMain::sceltaPerCodiceEPerDescrizione() {
    Banco b;
    QVERIFY(b.db.archivio().salvaModello({5, QStringLiteral("Vaso")}).ok());
    QVERIFY(b.db.archivio().salvaModello({6, QStringLiteral("L'arco")}).ok());
    b.apri();
    b.scegli(b.descr(), QStringLiteral("L'arco"));
    QCOMPARE(b.codice()->currentText(), QStringLiteral("6"));
    QCOMPARE(b.stato.CodiceModello, 6);
    QCOMPARE(b.stato.DescrModello, QStringLiteral("L'arco"));
    QVERIFY(!b.stato.TotaliValidi);

    b.scegli(b.codice(), QStringLiteral("5"));
    QCOMPARE(b.descr()->currentText(), QStringLiteral("Vaso"));
    QCOMPARE(b.stato.CodiceModello, 5);
    QVERIFY(b.messaggi.testi().isEmpty());
}

void TestFrmMain::salvaFallitaTieneITesti() {
    OFFERTIX_SOLO_FILE(); // the failure is made in the file itself
    Banco b;
    b.apri();
    {
        // Another program holds the file past the wait.
        QSqlDatabase altro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("altro"));
        altro.setDatabaseName(b.db.percorso());
        QVERIFY(altro.open());
        QSqlQuery q(altro);
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        b.salva(QStringLiteral("4"), QStringLiteral("Vaso"));
        q.exec(QStringLiteral("ROLLBACK"));
        altro.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("altro"));
    const QStringList testi = b.messaggi.prendi();
    QCOMPARE(testi.size(), 1);
    QVERIFY2(testi.first().startsWith(QStringLiteral("Impossibile salvare il modello: il database è in uso")),
             qPrintable(testi.first()));
    QCOMPARE(b.codice()->currentText(), QStringLiteral("4"));
    QCOMPARE(b.descr()->currentText(), QStringLiteral("Vaso"));
    QCOMPARE(b.db.righe(QStringLiteral("Modello")), 0);
    b.premi("cmdSalva"); // once the file is free, the same texts store
    QCOMPARE(b.messaggi.prendi(), QStringList{"Nuovo modello aggiunto !"});
}

void TestFrmMain::eliminaCodiceSconosciuto() {
    Banco b;
    QVERIFY(b.db.archivio().salvaModello({5, QStringLiteral("Vaso")}).ok());
    b.apri();
    b.premi("cmdElimina");
    QCOMPARE(b.messaggi.prendi(), QStringList{"Seleziona un modello !"});
    b.codice()->setEditText(QStringLiteral("99"));
    b.messaggi.rispondi(true);
    b.premi("cmdElimina");
    // Return typed ahead does not delete.
    QCOMPARE(b.messaggi.domande().value(0).second, Messaggi::Predefinito::No);
    QCOMPARE(b.messaggi.prendi(),
             QStringList{"Vuoi eliminare il modello selezionato e tutti i dati associati ?"});
    QCOMPARE(b.db.righe(QStringLiteral("Modello")), 1);
    QCOMPARE(b.codice()->currentText(), QStringLiteral("99"));
}

void TestFrmMain::eliminaConTestoNumericoIniziale() {
    Banco b;
    Archivio& a = b.db.archivio();
    QVERIFY(a.salvaModello({12, QStringLiteral("Vaso")}).ok());
    QVERIFY(a.salvaModello({13, QStringLiteral("Tappo")}).ok());
    for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali}) {
        QVERIFY(a.salvaRiga(f, 12, {{QStringLiteral("v1"), 1.0}}).ok());
        QVERIFY(a.salvaRiga(f, 13, {{QStringLiteral("v1"), 1.0}}).ok());
    }
    QVERIFY(a.salvaParametri(RigaParametri{12, {}}).ok());
    b.apri();
    b.codice()->setEditText(QStringLiteral("12abc"));
    b.messaggi.rispondi(true);
    b.premi("cmdElimina");
    QCOMPARE(b.messaggi.prendi().size(), 1);
    for (const char* tabella : {"Modello", "Costi", "Lavorazioni", "Materiali", "Totali"})
        QCOMPARE(b.db.sql(QStringLiteral("SELECT codice FROM %1").arg(QLatin1String(tabella))),
                 QVariantList{13});
    QCOMPARE(b.db.righe(QStringLiteral("Parametri")), 1);
    QCOMPARE(b.voci(b.codice()), QStringList{"13"});
    QCOMPARE(b.codice()->currentText(), QString());
}

void TestFrmMain::eliminaModelloCorrenteNonRestaCorrente() {
    Banco b;
    QVERIFY(b.db.archivio().salvaModello({4, QStringLiteral("Vaso")}).ok());
    QVERIFY(b.db.archivio().salvaModello({8, QStringLiteral("Tappo")}).ok());
    b.apri();
    b.scegli(b.codice(), QStringLiteral("8"));
    b.stato.CostoLavorazione = 77;
    b.codice()->setEditText(QStringLiteral("4")); // another model: the current one stays
    b.messaggi.rispondi(true);
    b.premi("cmdElimina");
    QCOMPARE(b.stato.CodiceModello, 8);

    b.codice()->setEditText(QStringLiteral("8"));
    b.messaggi.rispondi(true);
    b.premi("cmdElimina");
    QCOMPARE(b.stato.CodiceModello, 0);
    QCOMPARE(b.stato.DescrModello, QString());
    QCOMPARE(b.stato.CostoLavorazione, 77.0);
    QVERIFY(!b.stato.TotaliValidi);
    QCOMPARE(b.db.righe(QStringLiteral("Modello")), 0);
}

void TestFrmMain::eliminaNoNonTocca() {
    Banco b;
    QVERIFY(b.db.archivio().salvaModello({4, QStringLiteral("Vaso")}).ok());
    b.apri();
    b.codice()->setEditText(QStringLiteral("4"));
    b.messaggi.rispondi(false);
    b.premi("cmdElimina");
    QCOMPARE(b.db.righe(QStringLiteral("Modello")), 1);
    QCOMPARE(b.codice()->currentText(), QStringLiteral("4"));
}

void TestFrmMain::uscita() {
    Banco b;
    QPointer<QWidget> foglio;
    FinestreMain finestre;
    finestre.costi = [&](QWidget*) { return foglio = new QWidget; };
    b.apri(finestre);
    b.premi("Command3");
    QVERIFY(foglio && foglio->isVisible());
    int uscite = 0;
    connect(b.finestra.get(), &frmMain::uscita, this, [&] { ++uscite; });

    b.messaggi.rispondi(false);
    QVERIFY(!b.finestra->close());
    QVERIFY(b.finestra->isVisible());
    QVERIFY(foglio && foglio->isVisible());
    QCOMPARE(uscite, 0);
    QVERIFY(b.db.archivio().salvaModello({1, QStringLiteral("ancora aperto")}).ok());

    b.messaggi.rispondi(true);
    b.finestra->findChild<QAction*>(QStringLiteral("Esci"))->trigger();
    QCOMPARE(uscite, 1);
    QCOMPARE(b.messaggi.testi(), (QStringList{"Vuoi uscire dal programma ?", "Vuoi uscire dal programma ?"}));
}

void TestFrmMain::apreOgniFinestraUnaVolta() {
    Banco b;
    int create = 0, parametri = 0;
    QPointer<QWidget> ultima;
    auto crea = [&](QWidget* principale) -> QWidget* {
        ++create;
        auto* w = new QWidget;
        w->setObjectName(principale == b.finestra.get() ? QStringLiteral("figlia")
                                                        : QStringLiteral("orfana"));
        ultima = w;
        return w;
    };
    b.apri(FinestreMain{crea, crea, crea, crea, [&](QWidget*) { ++parametri; }});

    b.premi("Command1");
    QVERIFY(b.finestra->isMinimized());
    QCOMPARE(create, 1);
    QCOMPARE(ultima->objectName(), QStringLiteral("figlia"));
    QVERIFY(ultima->isVisible());
    b.finestra->showNormal();
    b.finestra->findChild<QAction*>(QStringLiteral("Lavorazione"))->trigger();
    QCOMPARE(create, 1); // already open: only raised
    QVERIFY(!b.finestra->isMinimized());

    QPointer<QWidget> lavorazioni = ultima;
    lavorazioni->close(); // deleted on close
    QTRY_VERIFY(lavorazioni.isNull());
    b.finestra->findChild<QAction*>(QStringLiteral("Lavorazione"))->trigger();
    QCOMPARE(create, 2);

    for (const char* c : {"Command2", "Command3", "Command4"}) {
        b.premi(c);
        b.premi(c);
    }
    QCOMPARE(create, 5);
    for (const char* voce : {"Materiali", "Aggiuntivi", "Preventivo"})
        b.finestra->findChild<QAction*>(QLatin1String(voce))->trigger();
    QCOMPARE(create, 5);

    b.premi("Command5");
    b.finestra->findChild<QAction*>(QStringLiteral("Parametri"))->trigger();
    QCOMPARE(parametri, 2);
    QPointer<QWidget> aperta = ultima;
    b.finestra.reset(); // the program ends: open windows go with it
    QVERIFY(aperta.isNull());
}

void TestFrmMain::menuFileDelPreventivo() {
    // The quote's two items come after the seed's in the "&File" menu; each window opens once, and
    // a window that could not be made (the quote of no model) leaves nothing open.
    Banco b;
    int aziende = 0, offerte = 0;
    bool rifiuta = true;
    FinestreMain finestre;
    finestre.azienda = [&](QWidget* p) -> QWidget* {
        ++aziende;
        return new QWidget(p, Qt::Window);
    };
    finestre.offerta = [&](QWidget* p) -> QWidget* {
        ++offerte;
        return rifiuta ? nullptr : new QWidget(p, Qt::Window);
    };
    b.apri(finestre);
    auto* file = b.finestra->findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(file);
    QStringList testi, nomi;
    for (QAction* a : file->actions()) {
        testi << a->text();
        nomi << a->objectName();
    }
    // The original item, a separator, then the items added to it.
    QCOMPARE(testi, (QStringList{"&Esci", "", "Elenco &modelli...", "&Duplica modello", "Dati a&ziendali...",
                                 "Stampa pre&ventivo...", "Preventivo &rapido da file...",
                                 "Effetto delle &tariffe...", "&Informazioni su Offertix"}));
    QVERIFY(file->actions().at(1)->isSeparator());
    QCOMPARE(nomi, (QStringList{"Esci", "", "ElencoModelli", "DuplicaModello", "Azienda", "StampaPreventivo",
                                "PreventivoRapido", "EffettoTariffe", "Informazioni"}));
    auto* stampa = b.finestra->findChild<QAction*>(QStringLiteral("StampaPreventivo"));
    QCOMPARE(stampa->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    auto altreAperte = [&] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w != b.finestra.get();
        return n;
    };
    stampa->trigger();
    QCOMPARE(offerte, 1);
    QCOMPARE(altreAperte(), 0);
    rifiuta = false;
    stampa->trigger();
    stampa->trigger();
    QCOMPARE(offerte, 2);
    QCOMPARE(altreAperte(), 1);
    auto* azienda = b.finestra->findChild<QAction*>(QStringLiteral("Azienda"));
    azienda->trigger();
    azienda->trigger();
    QCOMPARE(aziende, 1);
}

namespace {

// A register of many models, so that reading its list aside lasts well beyond the window's
// building: the store opened on it with the check aside, and the same file opened the plain way.
struct RegistroGrande {
    static constexpr int Modelli = 300000;
    QTemporaryDir cartella;
    QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));

    bool prepara() {
        if (!Archivio::apri(percorso).ok())
            return false;
        bool fatto;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grande"));
            db.setDatabaseName(percorso);
            fatto = db.open() &&
                    QSqlQuery(db).exec(QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO Modello (codice, descr) SELECT i, 'modello ' || i FROM n")
                                           .arg(Modelli));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("grande"));
        return fatto;
    }
    std::unique_ptr<Apertura> apri(Archivio::Verifica verifica) {
        auto a = Apertura::apri(percorso, 10000, nullptr, verifica);
        return a.ok() ? std::move(a).valore() : nullptr;
    }
};

} // namespace

// The window shows before the list is there; the lists fill once, with every model in table
// order, and the texts stay empty.
void TestFrmMain::elencoLettoInDisparte() {
    OFFERTIX_SOLO_FILE();
    if (!MotoreFile::letturaDiretta())
        QSKIP("questa build legge SQLite solo attraverso Qt SQL: niente controllo né lettura in disparte "
              "(OFFERTIX_SQLITE_DIRETTO spento)");
    RegistroGrande r;
    QVERIFY(r.prepara());
    const auto archivio = r.apri(Archivio::Verifica::InDisparte);
    QVERIFY(archivio);
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    frmMain finestra(*archivio, stato, messaggi);
    QSignalSpy caricato(&finestra, &frmMain::elencoCaricato);
    QVERIFY2(finestra.elencoInAttesa(), "la lista non è stata letta in disparte");
    finestra.show();
    QTRY_COMPARE(caricato.count(), 1);
    QVERIFY(!finestra.elencoInAttesa());
    auto* codice = finestra.findChild<QComboBox*>(QStringLiteral("cboCodice"));
    auto* descr = finestra.findChild<QComboBox*>(QStringLiteral("cboDescr"));
    for (QComboBox* box : {codice, descr}) {
        QCOMPARE(box->count(), RegistroGrande::Modelli);
        QCOMPARE(box->currentIndex(), -1);
        QVERIFY(box->currentText().isEmpty());
    }
    QCOMPARE(codice->itemText(0), QStringLiteral("1"));
    QCOMPARE(codice->itemText(RegistroGrande::Modelli - 1), QString::number(RegistroGrande::Modelli));
    QCOMPARE(descr->itemText(41), QStringLiteral("modello 42"));
    QVERIFY(scriveEMostra(codice, QStringLiteral("77")));
    QVERIFY(scriveEMostra(descr, QStringLiteral("modello")));
    QVERIFY(messaggi.testi().isEmpty());
    QTest::qWait(50);
    QCOMPARE(caricato.count(), 1);
}

// A key pressed in the code's list before the list is there acts on the filled list, as in a
// window that read its list before showing.
void TestFrmMain::tastoPrimaDellElenco() {
    OFFERTIX_SOLO_FILE();
    if (!MotoreFile::letturaDiretta())
        QSKIP("questa build legge SQLite solo attraverso Qt SQL: niente controllo né lettura in disparte "
              "(OFFERTIX_SQLITE_DIRETTO spento)");
    RegistroGrande r;
    QVERIFY(r.prepara());
    struct Esito {
        int indice;
        QString codice, descr;
        qint32 corrente;
    };
    const auto prova = [&](Archivio::Verifica verifica, bool inAttesa) -> std::optional<Esito> {
        const auto archivio = r.apri(verifica);
        if (!archivio)
            return std::nullopt;
        StatoPreventivo stato;
        FintiMessaggi messaggi;
        frmMain finestra(*archivio, stato, messaggi);
        if (finestra.elencoInAttesa() != inAttesa)
            return std::nullopt;
        auto* codice = finestra.findChild<QComboBox*>(QStringLiteral("cboCodice"));
        auto* descr = finestra.findChild<QComboBox*>(QStringLiteral("cboDescr"));
        QTest::keyClick(codice, Qt::Key_Down);
        if (finestra.elencoInAttesa())
            return std::nullopt;
        return Esito{codice->currentIndex(), codice->currentText(), descr->currentText(), stato.CodiceModello};
    };
    const auto subito = prova(Archivio::Verifica::Subito, false);
    const auto inDisparte = prova(Archivio::Verifica::InDisparte, true);
    QVERIFY(subito);
    QVERIFY2(inDisparte, "la lista non era in attesa, o lo è rimasta dopo il tasto");
    QCOMPARE(subito->indice, 0);
    QCOMPARE(subito->codice, QStringLiteral("1"));
    QCOMPARE(inDisparte->indice, subito->indice);
    QCOMPARE(inDisparte->codice, subito->codice);
    QCOMPARE(inDisparte->descr, subito->descr);
    QCOMPARE(inDisparte->corrente, subito->corrente);
}

// The boxes hide their text while their lists fill; what the user types afterwards shows, after
// the first filling and after a save fills them again (the read aside: elencoLettoInDisparte).
void TestFrmMain::testoVisibileDopoIlRiempimento() {
    Banco b;
    QVERIFY(b.db.archivio().salvaModello({3, QStringLiteral("Tappo")}).ok());
    b.apri();
    QCOMPARE(b.voci(b.descr()), QStringList{"Tappo"});
    QVERIFY(scriveEMostra(b.codice(), QStringLiteral("12")));
    QVERIFY(scriveEMostra(b.descr(), QStringLiteral("Vaso")));
    b.salva(QStringLiteral("4"), QStringLiteral("Vaso"));
    QCOMPARE(b.voci(b.descr()), (QStringList{"Tappo", "Vaso"}));
    QVERIFY(scriveEMostra(b.codice(), QStringLiteral("5")));
    QVERIFY(scriveEMostra(b.descr(), QStringLiteral("Coperchio")));
}

// A code typed and left in its box, the window then closed with the focus still there: the box
// reports the text as the focus leaves it, while the window is already going, and nothing of
// the window may act on it by then.
void TestFrmMain::chiusuraConUnCodiceScritto() {
    Banco b;
    QVERIFY(b.db.archivio().salvaModello({7, QStringLiteral("Vaso")}).ok());
    b.apri();
    QApplication::setActiveWindow(b.finestra.get());
    b.codice()->lineEdit()->setFocus();
    QTRY_VERIFY(b.codice()->lineEdit()->hasFocus());
    QTest::keyClicks(b.codice()->lineEdit(), QStringLiteral("7"));
    QCOMPARE(b.stato.CodiceModello, 0);
    b.finestra.reset();
    QCOMPARE(b.stato.CodiceModello, 0);
    QVERIFY(b.stato.DescrModello.isEmpty());
    QVERIFY(b.messaggi.testi().isEmpty());
}

QTEST_MAIN(TestFrmMain)
#include "test_frmmain.moc"
