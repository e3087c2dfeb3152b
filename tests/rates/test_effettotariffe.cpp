// When a rate changes: the models it moves, listed in "Effetto delle tariffe" with the totals a
// fresh confirm of their sheets through the real windows gives at the new rates; "Riprezza"
// storing exactly that confirm as a new revision marked as a re-pricing; a model deleted or
// confirmed again by another program meanwhile reported and skipped; the rate history kept by
// the parameter sheet's confirm; the listing against rates of an earlier date; its export read
// back.

#include "core/parametri.h"
#include "core/statopreventivo.h"
#include "history/frmrevisioni.h"
#include "params/frmparametri.h"
#include "params/gestoreparametri.h"
#include "rates/effettotariffe.h"
#include "rates/frmeffettotariffe.h"
#include "rates/frmstoriatariffe.h"
#include "rates/modelloeffetto.h"
#include "rates/ricalcolo.h"
#include "rates/tariffeinvigore.h"
#include "register/elencomodelli.h"
#include "register/frmelenco.h"
#include "sheets/frmcosti.h"
#include "sheets/frmlavorazioni.h"
#include "sheets/frmmateriali.h"
#include "summary/frmcalcolo.h"
#include "tests/history/preventivoprova.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintaaperturaparametri.h"
#include "tests/support/fintaautomazione.h"
#include "tests/support/fintimessaggi.h"
#include "tests/support/locali.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace offertix;

namespace {

template <class E> void riuscito(const E& esito) {
    if (!esito)
        qFatal("preparazione: %s", qPrintable(esito.errore()));
}

void premi(QWidget* finestra, const char* nome) {
    auto* p = finestra->findChild<QAbstractButton*>(QLatin1String(nome));
    QVERIFY2(p, nome);
    QVERIFY2(p->isEnabled(), nome);
    p->click();
}

// A confirm of every sheet of the model through the real windows, in the estimator's order:
// machining, materials, additional costs (each calculated, then confirmed), then the summary
// refreshed and confirmed. Nothing may ask or warn.
void confermaConFinestre(Archivio& a, qint32 codice) {
    StatoPreventivo stato;
    stato.CodiceModello = codice;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    FintaAutomazione cad;
    FintaAperturaParametri parametri;
    QPointer<QWidget> lavorazioni = new frmLavorazioni(a, stato, messaggi, cad, parametri);
    static_cast<frmLavorazioni*>(lavorazioni.data())->carica();
    lavorazioni->setAttribute(Qt::WA_DeleteOnClose);
    lavorazioni->show();
    premi(lavorazioni, "cmdCalcola");
    premi(lavorazioni, "Command8");
    QTRY_VERIFY(lavorazioni.isNull());
    QPointer<QWidget> materiali = new frmMateriali(a, stato, messaggi, parametri);
    static_cast<frmMateriali*>(materiali.data())->carica();
    materiali->setAttribute(Qt::WA_DeleteOnClose);
    materiali->show();
    premi(materiali, "Command8");
    QTRY_VERIFY(materiali.isNull());
    QPointer<QWidget> costi = new frmCosti(a, stato, messaggi, parametri);
    static_cast<frmCosti*>(costi.data())->carica();
    costi->setAttribute(Qt::WA_DeleteOnClose);
    costi->show();
    premi(costi, "cmdCalcola");
    premi(costi, "Command8");
    QTRY_VERIFY(costi.isNull());
    QPointer<QWidget> calcolo = new frmCalcolo(a, stato, messaggi);
    static_cast<frmCalcolo*>(calcolo.data())->carica();
    calcolo->setAttribute(Qt::WA_DeleteOnClose);
    calcolo->show();
    premi(calcolo, "cmdAggiorna");
    premi(calcolo, "Command8");
    QTRY_VERIFY(calcolo.isNull());
    QCOMPARE(messaggi.testi(), QStringList());
}

Riga riga(Archivio& a, Foglio f, qint32 codice) {
    const auto r = a.caricaRiga(f, codice);
    return r && *r ? **r : Riga();
}

std::unique_ptr<Archivio> unAltroProgramma(const ArchivioTemporaneo& db) {
    auto aperto = ArchivioTemporaneo::suServer()
                      ? Archivio::apriServer(db.percorso(), QStringLiteral("altro"))
                      : Archivio::apri(db.percorso());
    if (!aperto)
        qFatal("un altro programma: %s", qPrintable(aperto.errore()));
    return std::move(aperto).valore();
}

// Three models confirmed through the windows at the default rates: 1 and 2 with design hours,
// 3 with none, so that the design rate moves 1 and 2 and leaves 3 as it is (times zero). All
// three inject through a nozzle, so the hot runner's rate moves none of them.
struct Banco {
    ArchivioTemporaneo db;
    RigaParametri prima = Parametri::predefiniti();

    Banco() {
        Archivio& a = db.archivio();
        riuscito(a.salvaParametri(prima));
        const double ore[] = {10, 24, 0};
        for (qint32 codice = 1; codice <= 3; ++codice) {
            riuscito(a.salvaModello({codice, QStringLiteral("Stampo %1").arg(codice)}));
            Riga lav = Prova::lavorazioniTipiche();
            lav.insert(QStringLiteral("v1"), 50.0 + codice * 5);
            riuscito(a.salvaRiga(Foglio::Lavorazioni, codice, lav));
            riuscito(a.salvaRiga(Foglio::Materiali, codice, Prova::materialiTipici()));
            Riga costi = Prova::costiTipici();
            costi.insert(QStringLiteral("v1"), ore[codice - 1]);
            riuscito(a.salvaRiga(Foglio::Costi, codice, costi));
        }
        riuscito(a.salvaOfferta(RigaOfferta{
            2, QStringLiteral("Plastiche Rossi\nVia Roma 1"), {}, QDate(2026, 3, 9), 30, QString(), false}));
    }
    void confermaTutti() {
        for (qint32 codice = 1; codice <= 3; ++codice)
            confermaConFinestre(db.archivio(), codice);
    }
    // The rates after the change: the design rate, and with altra the hot runner's too.
    RigaParametri cambia(bool altra) {
        RigaParametri dopo = prima;
        dopo.p[20] = 42.5;
        if (altra)
            dopo.p[16] = 910;
        riuscito(db.archivio().salvaParametri(dopo));
        return dopo;
    }
    // The same sheets confirmed afresh through the windows at the current rates, on a copy of
    // each model made now: the copies' codes, by the model's.
    QHash<qint32, qint32> confermeFresche(const QList<qint32>& codici) {
        QHash<qint32, qint32> copie;
        for (const qint32 c : codici) {
            const auto copia = db.archivio().duplicaModello(c);
            riuscito(copia);
            copie.insert(c, **copia);
            confermaConFinestre(db.archivio(), **copia);
        }
        return copie;
    }
};

QList<qint32> codiciDi(const ModelloEffetto& m) {
    QList<qint32> c;
    for (const VoceEffetto& v : m.voci())
        c << v.codice;
    std::sort(c.begin(), c.end());
    return c;
}

QJsonObject leggiEsportazione(const QString& tipo, const QString& percorso, const QString& separatore = {}) {
    QProcess p;
    QStringList argomenti{QStringLiteral(OFFERTIX_LETTORE), tipo, percorso};
    if (!separatore.isEmpty())
        argomenti << separatore;
    p.start(QStringLiteral("/usr/bin/python3"), argomenti);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("lettore: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

class TestEffettoTariffe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { QLocale::setDefault(QLocale::c()); }
    void elenco_data();
    void elenco();
    void riprezza();
    void annulla();
    void altroProgramma_data();
    void altroProgramma();
    void storia();
    void riferimentoPrecedente();
    void esportazione_data();
    void esportazione();
    void cause_data();
    void cause();
};

void TestEffettoTariffe::initTestCase() {
    OFFERTIX_RICHIEDI_SERVER();
}

void TestEffettoTariffe::elenco_data() {
    QTest::addColumn<bool>("altra");
    QTest::newRow("una tariffa") << false;
    QTest::newRow("con una tariffa che nessuno usa") << true;
}

// Exactly the two models the design rate moves, each with the total a fresh confirm gives and
// the design rate alone as its cause.
void TestEffettoTariffe::elenco() {
    QFETCH(bool, altra);
    Banco b;
    b.confermaTutti();
    if (QTest::currentTestFailed())
        return;
    b.cambia(altra);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmEffettoTariffe finestra(b.db.archivio(), messaggi);
    finestra.impostaBlocco(1);
    QVERIFY(finestra.carica());
    QCOMPARE(codiciDi(finestra.modello()), (QList<qint32>{1, 2}));
    const QHash<qint32, qint32> fresche = b.confermeFresche({1, 2});
    for (int r = 0; r < finestra.modello().rowCount(); ++r) {
        const VoceEffetto& v = finestra.modello().voci()[r];
        const auto revisioni = b.db.archivio().revisioni(v.codice);
        QVERIFY(revisioni && revisioni->size() == 1);
        QCOMPARE(v.revisione, 1);
        QCOMPARE(v.totale, revisioni->first().importi.value(QStringLiteral("v11")).value());
        QCOMPARE(v.ricalcolato, riga(b.db.archivio(), Foglio::Totali, fresche.value(v.codice))
                                    .value(QStringLiteral("v11"))
                                    .value());
        QVERIFY(v.ricalcolato > v.totale);
        QCOMPARE(finestra.modello().cause(r), QList<int>{21});
        QCOMPARE(v.descr, QStringLiteral("Stampo %1").arg(v.codice));
    }
    QCOMPARE(finestra.modello().voci()[1].cliente, QStringLiteral("Plastiche Rossi\nVia Roma 1"));
    const QModelIndex causa = finestra.modello().index(0, ModelloEffetto::Cause);
    QCOMPARE(causa.data().toString(), QStringLiteral("Costo orario di progettazione (Progettazione)"));
    // Filtered as typed: the customer's name leaves model 2 alone.
    finestra.findChild<QLineEdit*>(QStringLiteral("txtCerca"))->setText(QStringLiteral("rossi"));
    QCOMPARE(finestra.vista()->rowCount(), 1);
    QCOMPARE(finestra.vista()->index(0, 0).data().toString(), QStringLiteral("2"));
}

// One new revision each, whose rows and amounts are the fresh confirm's, marked as a re-pricing
// of revision 1; the model the rate leaves alone keeps its one revision; the rows show the new
// totals at once, and the revision list says where each revision came from.
void TestEffettoTariffe::riprezza() {
    Banco b;
    b.confermaTutti();
    if (QTest::currentTestFailed())
        return;
    b.cambia(false);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmEffettoTariffe finestra(b.db.archivio(), messaggi);
    QVERIFY(finestra.carica());
    // The register window, open beside it, shows the totals it has.
    frmElenco registro(b.db.archivio(), messaggi);
    registro.show();
    const auto totaleNelRegistro = [&registro](qint32 codice) {
        const int riga = registro.modello().rigaDi(codice);
        return riga < 0 ? QString() : registro.modello().index(riga, ElencoModelli::Totale).data().toString();
    };
    const QString primaNelRegistro = totaleNelRegistro(1);
    QVERIFY(!primaNelRegistro.isEmpty());
    int scritture = 0;
    const auto osservazione = b.db.archivio().osservaScritture([&] { ++scritture; });
    finestra.findChild<QTableView*>(QStringLiteral("tblEffetto"))->selectAll();
    messaggi.rispondi(true);
    finestra.riprezza();
    QCOMPARE(messaggi.prendi(),
             QStringList{"Riprezzare 2 modelli con le tariffe attuali? Per ognuno si aggiunge "
                         "una nuova revisione."});
    QCOMPARE(scritture, 2); // one transaction per model
    Archivio& a = b.db.archivio();
    const QHash<qint32, qint32> fresche = b.confermeFresche({1, 2});
    for (const qint32 codice : {1, 2}) {
        const auto revisioni = a.revisioni(codice);
        QVERIFY(revisioni);
        QCOMPARE(revisioni->size(), 2);
        const Revisione& r = revisioni->last();
        QCOMPARE(r.origine, OrigineRevisione::Riprezzo);
        QCOMPARE(r.daRevisione, 1);
        QCOMPARE(r.utente.isEmpty(), false);
        const qint32 fresca = fresche.value(codice);
        QCOMPARE(r.importi, riga(a, Foglio::Totali, fresca));
        QCOMPARE(riga(a, Foglio::Totali, codice), riga(a, Foglio::Totali, fresca));
        for (const Foglio f : {Foglio::Lavorazioni, Foglio::Materiali, Foglio::Costi})
            QCOMPARE(riga(a, f, codice), riga(a, f, fresca));
        const auto copia = a.caricaRevisione(codice, 2);
        QVERIFY(copia && *copia && (*copia)->parametri);
        QCOMPARE((*copia)->parametri->p[20], std::optional<double>(42.5));
        frmRevisioni lista(a, messaggi, codice, QString(), {});
        auto* t = lista.findChild<QTableWidget*>(QStringLiteral("tblRevisioni"));
        QCOMPARE(t->item(0, 6)->text(), QStringLiteral("Conferma"));
        QCOMPARE(t->item(1, 6)->text(), QStringLiteral("Riprezzo della rev. 1"));
    }
    QCOMPARE(a.revisioni(3)->size(), 1);
    QTRY_VERIFY(totaleNelRegistro(1) != primaNelRegistro);
    // The register shows "Costo totale stampo".
    QCOMPARE(totaleNelRegistro(1),
             QLocale().toString(riga(a, Foglio::Totali, 1).value(QStringLiteral("v9")).value(), 'f', 2));
    for (const VoceEffetto& v : finestra.modello().voci()) {
        QCOMPARE(v.revisione, 2);
        QCOMPARE(v.totale, v.ricalcolato);
    }
    // Nothing more to re-price: a second listing is empty.
    QVERIFY(finestra.elenca(std::nullopt));
    QCOMPARE(finestra.modello().rowCount(), 0);
}

// "Annulla" stops the listing between two models, keeping the rows read so far, and the
// re-pricing between two models, keeping the models already done and leaving the rest.
void TestEffettoTariffe::annulla() {
    Banco b;
    b.confermaTutti();
    if (QTest::currentTestFailed())
        return;
    b.cambia(false);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmEffettoTariffe finestra(b.db.archivio(), messaggi);
    finestra.impostaBlocco(1);
    const auto fermo =
        connect(&finestra.modello(), &QAbstractItemModel::rowsInserted, &finestra,
                [&finestra] { finestra.findChild<QPushButton*>(QStringLiteral("cmdAnnulla"))->click(); });
    QVERIFY(finestra.carica());
    disconnect(fermo);
    QCOMPARE(codiciDi(finestra.modello()), QList<qint32>{1});
    QVERIFY(finestra.findChild<QLabel*>(QStringLiteral("lblStato"))
                ->text()
                .startsWith(QStringLiteral("Elenco interrotto")));
    QVERIFY(finestra.elenca(std::nullopt));
    QCOMPARE(codiciDi(finestra.modello()), (QList<qint32>{1, 2}));

    const auto osservazione = b.db.archivio().osservaScritture([&finestra] { finestra.annulla(); });
    finestra.findChild<QTableView*>(QStringLiteral("tblEffetto"))->selectAll();
    messaggi.rispondi(true);
    finestra.riprezza();
    QCOMPARE(b.db.archivio().revisioni(1)->size(), 2);
    QCOMPARE(b.db.archivio().revisioni(2)->size(), 1);
    QVERIFY(!finestra.occupato());
}

void TestEffettoTariffe::altroProgramma_data() {
    QTest::addColumn<bool>("elimina");
    QTest::newRow("eliminato") << true;
    QTest::newRow("confermato di nuovo") << false;
}

// Another program deletes model 2, or confirms it again, once model 1 is re-priced: model 2 is
// reported and left as the other program made it, model 1 done.
void TestEffettoTariffe::altroProgramma() {
    QFETCH(bool, elimina);
    Banco b;
    b.confermaTutti();
    if (QTest::currentTestFailed())
        return;
    b.cambia(false);
    FintiMessaggi messaggi;
    frmEffettoTariffe finestra(b.db.archivio(), messaggi);
    QVERIFY(finestra.carica());
    QCOMPARE(codiciDi(finestra.modello()), (QList<qint32>{1, 2}));
    const std::unique_ptr<Archivio> altro = unAltroProgramma(b.db);
    bool fatto = false;
    const Riga totaliAltrui = riga(b.db.archivio(), Foglio::Totali, 2);
    const auto osservazione = b.db.archivio().osservaScritture([&] {
        if (std::exchange(fatto, true))
            return;
        if (elimina)
            riuscito(altro->eliminaModello(2));
        else
            riuscito(altro->salvaRiga(Foglio::Totali, 2, totaliAltrui));
    });
    finestra.findChild<QTableView*>(QStringLiteral("tblEffetto"))->selectAll();
    messaggi.rispondi(true);
    finestra.riprezza();
    QVERIFY(fatto);
    const QStringList testi = messaggi.prendi();
    QCOMPARE(testi.size(), 2);
    QCOMPARE(testi[1],
             QStringLiteral("Non riprezzati, perché un altro programma li ha eliminati o confermati di "
                            "nuovo: 2."));
    Archivio& a = b.db.archivio();
    QCOMPARE(a.revisioni(1)->size(), 2);
    QCOMPARE(a.revisioni(1)->last().origine, OrigineRevisione::Riprezzo);
    if (elimina) {
        QVERIFY(!a.trovaPerCodice(2)->has_value());
        QCOMPARE(a.revisioni(2)->size(), 0);
        // Nothing of the re-pricing's sheets is left under the deleted code.
        QVERIFY(!a.caricaRiga(Foglio::Lavorazioni, 2)->has_value());
    } else {
        QCOMPARE(a.revisioni(2)->size(), 2);
        QCOMPARE(a.revisioni(2)->last().origine, OrigineRevisione::Conferma);
        // The sheets as the other program's confirm left them: the old rates' results.
        const auto copia = a.caricaRevisione(2, 1);
        QCOMPARE(riga(a, Foglio::Costi, 2), *(*copia)->costi);
    }
}

// The parameter sheet's confirm keeps each change with the value before and after and the user;
// a confirm that changes nothing keeps none; the program is told only of a change, and the
// sheet's context menu offers the history.
void TestEffettoTariffe::storia() {
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    GestoreParametri gestore(db.archivio(), stato, messaggi);
    QList<std::pair<std::optional<RigaParametri>, RigaParametri>> avvisi;
    gestore.quandoCambiate(
        [&](QWidget*, const std::optional<RigaParametri>& prima, const RigaParametri& dopo) {
            avvisi.append({prima, dopo});
        });
    QWidget* storiaDa = nullptr;
    gestore.impostaStoria([&](QWidget* foglio) { storiaDa = foglio; });
    const auto conferma = [&](const QList<std::pair<int, const char*>>& testi) {
        gestore.apriNonModale(nullptr);
        frmParametri* foglio = gestore.aperto();
        QVERIFY(foglio);
        for (const auto& [n, t] : testi)
            foglio->findChild<QLineEdit*>(QStringLiteral("txt%1").arg(n))->setText(QLatin1String(t));
        premi(foglio, "Command8");
        QTRY_VERIFY(!gestore.aperto());
    };
    conferma({{21, "40"}});
    conferma({{21, "45"}, {4, "15"}});
    conferma({});
    if (QTest::currentTestFailed())
        return;
    const auto storia = db.archivio().storiaTariffe();
    QVERIFY(storia);
    // The first confirm stores every rate where there was none.
    QCOMPARE(storia->size(), NumeroParametri + 2);
    for (int i = 0; i < NumeroParametri; ++i) {
        QCOMPARE(storia->at(i).modifica, 1);
        QCOMPARE(storia->at(i).parametro, i + 1);
        QCOMPARE(storia->at(i).vecchio, std::nullopt);
    }
    QCOMPARE(storia->at(20).nuovo, std::optional<double>(40));
    const CambioTariffa& p4 = storia->at(NumeroParametri);
    const CambioTariffa& p21 = storia->at(NumeroParametri + 1);
    QCOMPARE(p4.modifica, 2);
    QCOMPARE(p4.parametro, 4);
    QCOMPARE(p4.vecchio, std::optional<double>(14));
    QCOMPARE(p4.nuovo, std::optional<double>(15));
    QCOMPARE(p21.modifica, 2);
    QCOMPARE(p21.parametro, 21);
    QCOMPARE(p21.vecchio, std::optional<double>(40));
    QCOMPARE(p21.nuovo, std::optional<double>(45));
    QVERIFY2(p21.utente.startsWith(Archivio::utenteDiSistema()), qPrintable(p21.utente));
    QVERIFY(!p21.data.isEmpty());
    QCOMPARE(p21.data, p4.data);
    // Told twice, with the rows before and after.
    QCOMPARE(avvisi.size(), 2);
    QVERIFY(!avvisi[0].first);
    QCOMPARE(avvisi[1].first->p[20], std::optional<double>(40));
    QCOMPARE(avvisi[1].second.p[20], std::optional<double>(45));
    // The context menu's item, on the sheet.
    gestore.apriNonModale(nullptr);
    frmParametri* foglio = gestore.aperto();
    QAction* voce = foglio->findChild<QAction*>(QStringLiteral("StoriaTariffe"));
    QVERIFY(voce && foglio->actions().contains(voce));
    QCOMPARE(foglio->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(voce->text(), QStringLiteral("Storia delle &tariffe..."));
    voce->trigger();
    QCOMPARE(storiaDa, foglio);
    foglio->close();
    // The window shows the newest store first.
    frmStoriaTariffe finestra(db.archivio(), messaggi);
    QVERIFY(finestra.carica());
    auto* t = finestra.findChild<QTableWidget*>(QStringLiteral("tblStoria"));
    QCOMPARE(t->rowCount(), NumeroParametri + 2);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("2"));
    QCOMPARE(t->item(0, 3)->text(), QStringLiteral("Costo della fresatura (prima riga, Fresatura)"));
    QCOMPARE(t->item(0, 4)->text(), QStringLiteral("14"));
    QCOMPARE(t->item(0, 5)->text(), QStringLiteral("15"));
    QCOMPARE(t->item(2, 0)->text(), QStringLiteral("1"));
    QCOMPARE(t->item(2, 4)->text(), QStringLiteral("(nessuno)"));
}

// The listing against the rates in force after an earlier store: recomputed at those rates, and
// no re-pricing offered (it always takes the current ones).
void TestEffettoTariffe::riferimentoPrecedente() {
    ArchivioTemporaneo db;
    Archivio& a = db.archivio();
    RigaParametri p = Parametri::predefiniti();
    riuscito(a.salvaParametri(p)); // store 1
    for (qint32 codice = 1; codice <= 2; ++codice) {
        riuscito(a.salvaModello({codice, QStringLiteral("Stampo %1").arg(codice)}));
        Riga costi = Prova::costiTipici();
        costi.insert(QStringLiteral("v1"), codice == 1 ? 10.0 : 0.0);
        QVERIFY(Prova::conferma(
            a, codice, Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), costi, p)));
    }
    RigaParametri intermedie = p;
    intermedie.p[20] = 40;
    riuscito(a.salvaParametri(intermedie)); // store 2
    RigaParametri attuali = intermedie;
    attuali.p[20] = 50;
    attuali.p[3] = 99;
    riuscito(a.salvaParametri(attuali)); // store 3
    const auto storia = a.storiaTariffe();
    QVERIFY(storia);
    QCOMPARE(TariffeInVigore::dopo(attuali, *storia, 2), intermedie);
    QCOMPARE(TariffeInVigore::dopo(attuali, *storia, 1), p);
    QCOMPARE(TariffeInVigore::dopo(attuali, *storia, 3), attuali);
    QCOMPARE(TariffeInVigore::dopo(attuali, *storia, 0).p, RigaParametri{}.p);

    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmEffettoTariffe finestra(a, messaggi);
    QVERIFY(finestra.carica());
    auto* scelta = finestra.findChild<QComboBox*>(QStringLiteral("cboRiferimento"));
    QStringList voci;
    for (int i = 0; i < scelta->count(); ++i)
        voci << scelta->itemData(i).toString();
    QCOMPARE(voci, (QStringList{"-1", "2", "1", "0"}));
    scelta->setCurrentIndex(1);
    emit scelta->activated(1);
    QCOMPARE(codiciDi(finestra.modello()), QList<qint32>{1});
    Riga costi = Prova::costiTipici();
    costi.insert(QStringLiteral("v1"), 10.0);
    const auto atteso =
        Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), costi, intermedie);
    QCOMPARE(finestra.modello().voci()[0].ricalcolato, atteso.totali.value(QStringLiteral("v11")).value());
    QCOMPARE(finestra.modello().cause(0), QList<int>{21});
    finestra.findChild<QTableView*>(QStringLiteral("tblEffetto"))->selectAll();
    QVERIFY(!finestra.findChild<QPushButton*>(QStringLiteral("cmdRiprezza"))->isEnabled());
    // Before the first store there were no rates: nothing can be recomputed.
    scelta->setCurrentIndex(3);
    emit scelta->activated(3);
    QCOMPARE(finestra.modello().rowCount(), 0);
    // The current rates: both models move, model 2 by the milling rate only.
    scelta->setCurrentIndex(0);
    emit scelta->activated(0);
    QCOMPARE(codiciDi(finestra.modello()), (QList<qint32>{1, 2}));
    QCOMPARE(finestra.modello().cause(0), (QList<int>{4, 21}));
    QCOMPARE(finestra.modello().cause(1), QList<int>{4});
    // Worked out at once by the listing without a window, the same.
    const auto elenco = EffettoTariffe::elenca(a, attuali);
    QVERIFY(elenco && elenco->size() == 2);
    QCOMPARE(elenco->at(0).cause, (QList<int>{4, 21}));
    QCOMPARE(elenco->at(1).cause, QList<int>{4});
}

void TestEffettoTariffe::esportazione_data() {
    QTest::addColumn<QString>("nome");
    QTest::newRow("csv") << "effetto.csv";
    QTest::newRow("xlsx") << "effetto.xlsx";
}

// The listing as shown (filtered, in the view's order) read back as a spreadsheet reads it.
void TestEffettoTariffe::esportazione() {
#ifdef Q_OS_WIN
    QSKIP("il file scritto è riletto da un programma Linux (python3 con openpyxl), la cui uscita sotto "
          "wine non arriva al processo Windows");
#endif
    QFETCH(QString, nome);
    Banco b;
    b.confermaTutti();
    if (QTest::currentTestFailed())
        return;
    b.cambia(false);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmEffettoTariffe finestra(b.db.archivio(), messaggi);
    QVERIFY(finestra.carica());
    finestra.vista()->sort(ModelloEffetto::Differenza, Qt::DescendingOrder);
    const QString percorso = QDir(b.db.cartella()).filePath(nome);
    finestra.impostaSceltaFile([&](QWidget*) { return percorso; });
    finestra.esporta();
    const QJsonObject letto = nome.endsWith(QLatin1String(".csv"))
                                  ? leggiEsportazione(QStringLiteral("csv"), percorso, QStringLiteral(","))
                                  : leggiEsportazione(QStringLiteral("xlsx"), percorso);
    const QJsonArray intestazione = letto.value(QStringLiteral("intestazione")).toArray();
    QCOMPARE(intestazione.size(), 10);
    QCOMPARE(intestazione.at(0).toString(), QStringLiteral("Codice"));
    QCOMPARE(intestazione.at(9).toString(), QStringLiteral("Tariffe che la causano"));
    const QJsonArray righe = letto.value(QStringLiteral("righe")).toArray();
    QCOMPARE(righe.size(), 2);
    for (int r = 0; r < 2; ++r) {
        const VoceEffetto& v =
            finestra.modello().voci()[finestra.vista()->mapToSource(finestra.vista()->index(r, 0)).row()];
        const QJsonArray celle = righe.at(r).toArray();
        const auto numero = [&](int i) {
            const QJsonValue c = celle.at(i);
            return c.isDouble() ? c.toDouble() : c.toString().toDouble();
        };
        QCOMPARE(qint32(numero(0)), v.codice);
        QCOMPARE(numero(5), v.totale);
        QCOMPARE(numero(6), v.ricalcolato);
        QVERIFY(qAbs(numero(7) - (v.ricalcolato - v.totale)) < 1e-9);
        QCOMPARE(celle.at(9).toString(), QStringLiteral("Costo orario di progettazione (Progettazione)"));
    }
    // Sorted by the difference, largest first: model 2 has more design hours.
    QCOMPARE(righe.at(0).toArray().at(0).toVariant().toString().toDouble(), 2.0);
}

void TestEffettoTariffe::cause_data() {
    QTest::addColumn<QList<int>>("cambiate");
    QTest::addColumn<double>("ore");
    QTest::addColumn<QList<int>>("attese");
    // The design cost is hours × p21: a rate times zero moves nothing, alone or beside another.
    QTest::newRow("progettazione") << QList<int>{21} << 10.0 << QList<int>{21};
    QTest::newRow("progettazione per zero ore") << QList<int>{21} << 0.0 << QList<int>{};
    QTest::newRow("camera calda non usata") << QList<int>{17} << 10.0 << QList<int>{};
    QTest::newRow("tre, una non usata") << QList<int>{4, 17, 21} << 10.0 << QList<int>{4, 21};
    QTest::newRow("due, una per zero ore") << QList<int>{4, 21} << 0.0 << QList<int>{4};
}

// Which changed rates a model's total answers to, against the plain recomputation.
void TestEffettoTariffe::cause() {
    QFETCH(QList<int>, cambiate);
    QFETCH(double, ore);
    QFETCH(QList<int>, attese);
    const RigaParametri prima = Parametri::predefiniti();
    Riga costi = Prova::costiTipici();
    costi.insert(QStringLiteral("v1"), ore);
    const auto fatto = Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), costi, prima);
    QVERIFY(fatto.ok);
    CopiaRevisione copia;
    copia.lavorazioni = fatto.lavorazioni;
    copia.materiali = fatto.materiali;
    copia.costi = fatto.costi;
    copia.parametri = prima;
    copia.revisione.importi = fatto.totali;
    RigaParametri dopo = prima;
    for (const int n : cambiate)
        dopo.p[size_t(n - 1)] = *dopo.p[size_t(n - 1)] * 1.5;
    QCOMPARE(Ricalcolo::cause(copia, dopo), attese);
    // The recomputation at the frozen rates gives the stored total back; at the new ones, what
    // the calculation functions give.
    QCOMPARE(Ricalcolo::totale(copia, prima), fatto.totali.value(QStringLiteral("v11")));
    const auto nuovo = Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), costi, dopo);
    QCOMPARE(Ricalcolo::totale(copia, dopo), nuovo.totali.value(QStringLiteral("v11")));
}

QTEST_MAIN(TestEffettoTariffe)
#include "test_effettotariffe.moc"
