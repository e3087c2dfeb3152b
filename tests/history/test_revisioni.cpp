// Revisions in the store: every confirm of a summary keeps a numbered revision with a frozen copy
// of what produced it, which recomputes to its own amounts; the comparison of two finds what
// changed; deleting and copying a model carry its revisions; a file from before revisions gets
// revision 1 from its Totali rows; actual costs and their differences.

#include "core/parametri.h"
#include "history/confronto.h"
#include "history/scostamenti.h"
#include "store/apertura.h"
#include "store/motorefile.h"
#include "tests/history/preventivoprova.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/locali.h"

#include <QSet>
#include <QTest>

using namespace offertix;

namespace {

QString testo(const std::optional<double>& v) {
    return v ? Numeri::mostra(*v).value_or(QStringLiteral("?")) : QStringLiteral("vuoto");
}

QStringList comeTesti(const Riga& r, const QStringList& colonne) {
    QStringList t;
    for (const QString& c : colonne)
        t << testo(r.value(c));
    return t;
}

QSet<QString> chiavi(const QList<Confronto::Differenza>& d, const QString& tabella) {
    QSet<QString> s;
    for (const auto& x : d)
        if (x.tabella == tabella)
            s.insert(x.colonna);
    return s;
}

// Recomputes a revision from its frozen copies with the calculation functions: its amounts.
Riga ricalcola(const CopiaRevisione& c) {
    const Prova::Preventivo p = Prova::calcola(*c.lavorazioni, *c.materiali, *c.costi, c.parametri);
    return p.ok ? p.totali : Riga();
}

int revisioniIn(const ArchivioTemporaneo& db, const QString& tabella, qint32 codice) {
    return db.sql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codice = ?").arg(tabella), {codice})
        .value(0)
        .toInt();
}

const QStringList TabelleRevisione = {QStringLiteral("Revisioni"),    QStringLiteral("RevLavorazioni"),
                                      QStringLiteral("RevMateriali"), QStringLiteral("RevCosti"),
                                      QStringLiteral("RevParametri"), QStringLiteral("Consuntivi"),
                                      QStringLiteral("RevOrigine")};

} // namespace

class TestRevisioni : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }
    void treConferme_data();
    void treConferme();
    void codiceZeroNonTieneRevisioni();
    void eliminaECopiaPortanoLeRevisioni();
    void origini();
    void migrazione();
    void migrazioneRinviata_data();
    void migrazioneRinviata();
    void consuntivi();
    void scostamenti_data();
    void scostamenti();
};

void TestRevisioni::treConferme_data() {
    QTest::addColumn<int>("primo");
    QTest::addColumn<double>("valorePrimo");
    QTest::addColumn<int>("secondo");
    QTest::addColumn<double>("valoreSecondo");
    // Rates that move different lines: design, the nozzle's injection, the milling bands.
    QTest::newRow("progettazione, poi ugello") << 21 << 42.5 << 16 << 800.0;
    QTest::newRow("ugello, poi progettazione") << 16 << 720.0 << 21 << 31.0;
    QTest::newRow("fresatura, poi finitura") << 5 << 32.0 << 8 << 19.5;
}

void TestRevisioni::treConferme() {
    QFETCH(int, primo);
    QFETCH(double, valorePrimo);
    QFETCH(int, secondo);
    QFETCH(double, valoreSecondo);
    ArchivioTemporaneo db;
    Archivio& a = db.archivio();
    QVERIFY(a.salvaModello({7, QStringLiteral("Coperchio")}));
    RigaParametri parametri = Parametri::predefiniti();
    QVERIFY(a.salvaParametri(parametri));

    // Each confirm: the sheets recomputed with the rates stored now, then the summary.
    const auto conferma = [&] {
        const auto p = Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(),
                                      Prova::costiTipici(), parametri);
        QVERIFY(p.ok);
        QVERIFY(Prova::conferma(a, 7, p));
    };
    conferma();
    parametri.p[size_t(primo - 1)] = valorePrimo;
    QVERIFY(a.salvaParametri(parametri));
    conferma();
    parametri.p[size_t(secondo - 1)] = valoreSecondo;
    QVERIFY(a.salvaParametri(parametri));
    conferma();

    const auto elenco = a.revisioni(7);
    QVERIFY(elenco);
    QCOMPARE(elenco->size(), 3);
    QList<CopiaRevisione> copie;
    for (int n = 1; n <= 3; ++n) {
        const Revisione& r = elenco->at(n - 1);
        QCOMPARE(r.numero, n);
        QCOMPARE(r.utente, Archivio::utenteDiSistema());
        QVERIFY(!r.migrazione);
        QVERIFY(QDateTime::fromString(r.data, Qt::ISODate).isValid());
        const auto copia = a.caricaRevisione(7, n);
        QVERIFY(copia && copia->has_value());
        QVERIFY((*copia)->lavorazioni && (*copia)->materiali && (*copia)->costi && (*copia)->parametri);
        // The frozen copies give back exactly the amounts the revision keeps.
        const QStringList importi = Archivio::colonne(Foglio::Totali);
        QCOMPARE(comeTesti(ricalcola(**copia), importi), comeTesti(r.importi, importi));
        copie << **copia;
    }
    // The last revision is what Totali holds now.
    const auto totali = a.caricaRiga(Foglio::Totali, 7);
    QVERIFY(totali && totali->has_value());
    QCOMPARE(**totali, elenco->at(2).importi);

    // Each comparison finds the one rate changed, and no sheet value typed by the estimator.
    const auto d12 = Confronto::differenze(copie[0], copie[1]);
    const auto d23 = Confronto::differenze(copie[1], copie[2]);
    QCOMPARE(chiavi(d12, QStringLiteral("Parametri")), QSet<QString>{QStringLiteral("p%1").arg(primo)});
    QCOMPARE(chiavi(d23, QStringLiteral("Parametri")), QSet<QString>{QStringLiteral("p%1").arg(secondo)});
    for (const auto& d : d12 + d23) {
        QVERIFY(d.vecchio != d.nuovo);
        const QStringList dati = {QStringLiteral("Costi.v1"), QStringLiteral("Costi.v3"),
                                  QStringLiteral("Materiali.v14"), QStringLiteral("Lavorazioni.v1")};
        QVERIFY2(!dati.contains(d.tabella + QLatin1Char('.') + d.colonna), qPrintable(d.colonna));
    }
    for (const auto& d : d12)
        if (d.tabella == QLatin1String("Parametri"))
            QCOMPARE(d.nuovo, std::optional<double>(valorePrimo));
    // Each rate moved the quote: the amounts differ too.
    QVERIFY(!chiavi(d12, QStringLiteral("Totali")).isEmpty());
    QVERIFY(!chiavi(d23, QStringLiteral("Totali")).isEmpty());
    // A revision compared with itself has nothing to show.
    QVERIFY(Confronto::differenze(copie[1], copie[1]).isEmpty());
    // Nothing of an older revision moved while the later ones were written.
    const auto ancora = a.caricaRevisione(7, 1);
    QVERIFY(ancora && ancora->has_value());
    QCOMPARE((*ancora)->parametri, copie[0].parametri);
    QCOMPARE((*ancora)->revisione.importi, copie[0].revisione.importi);
}

void TestRevisioni::codiceZeroNonTieneRevisioni() {
    ArchivioTemporaneo db;
    const auto p = Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), Prova::costiTipici(),
                                  Parametri::predefiniti());
    QVERIFY(db.archivio().salvaRiga(Foglio::Totali, 0, p.totali));
    QCOMPARE(db.righe(QStringLiteral("Totali")), 1);
    for (const QString& t : TabelleRevisione)
        QCOMPARE(db.righe(t), 0);
    const auto elenco = db.archivio().revisioni(0);
    QVERIFY(elenco && elenco->isEmpty());
}

void TestRevisioni::eliminaECopiaPortanoLeRevisioni() {
    ArchivioTemporaneo db;
    Archivio& a = db.archivio();
    QVERIFY(a.salvaModello({3, QStringLiteral("Vaschetta")}));
    QVERIFY(a.salvaModello({4, QStringLiteral("Altro")}));
    QVERIFY(a.salvaParametri(Parametri::predefiniti()));
    const auto p = Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), Prova::costiTipici(),
                                  Parametri::predefiniti());
    QVERIFY(Prova::conferma(a, 3, p));
    QVERIFY(Prova::conferma(a, 3, p));
    QVERIFY(Prova::conferma(a, 4, p));
    Riga effettivi;
    effettivi.insert(QStringLiteral("v11"), 5000.0);
    QVERIFY(a.salvaConsuntivo(3, 2, effettivi));

    const auto copia = a.duplicaModello(3);
    QVERIFY(copia && copia->has_value());
    const qint32 nuovo = **copia;
    for (const QString& t : TabelleRevisione)
        QCOMPARE(revisioniIn(db, t, nuovo), revisioniIn(db, t, 3));
    QCOMPARE(revisioniIn(db, QStringLiteral("Revisioni"), nuovo), 2);
    const auto originale = a.caricaRevisione(3, 2);
    const auto copiata = a.caricaRevisione(nuovo, 2);
    QVERIFY(originale && copiata && originale->has_value() && copiata->has_value());
    QCOMPARE((*copiata)->revisione.data, (*originale)->revisione.data);
    QCOMPARE((*copiata)->revisione.importi, (*originale)->revisione.importi);
    QCOMPARE((*copiata)->lavorazioni, (*originale)->lavorazioni);
    QCOMPARE((*copiata)->parametri, (*originale)->parametri);
    const auto consuntivo = a.caricaConsuntivo(nuovo, 2);
    QVERIFY(consuntivo && consuntivo->has_value());
    QCOMPARE((*consuntivo)->value(QStringLiteral("v11")), std::optional<double>(5000.0));
    // The copy's next confirm goes on from its own history.
    QVERIFY(Prova::conferma(a, nuovo, p));
    QCOMPARE(a.revisioni(nuovo)->last().numero, 3);

    QVERIFY(*a.eliminaModello(3));
    for (const QString& t : TabelleRevisione)
        QCOMPARE(revisioniIn(db, t, 3), 0);
    QCOMPARE(revisioniIn(db, QStringLiteral("Revisioni"), nuovo), 3);
    QCOMPARE(revisioniIn(db, QStringLiteral("Revisioni"), 4), 1);
}

// A quick quote and a re-pricing keep their origin with the revision; a re-pricing whose starting
// revision is no longer the last, or whose model is gone, writes nothing.
void TestRevisioni::origini() {
    ArchivioTemporaneo db;
    Archivio& a = db.archivio();
    QVERIFY(a.salvaModello({3, QStringLiteral("Vaschetta")}));
    QVERIFY(a.salvaParametri(Parametri::predefiniti()));
    const auto p = Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), Prova::costiTipici(),
                                  Parametri::predefiniti());
    QVERIFY(Prova::conferma(a, 3, p));
    QCOMPARE(*a.salvaTotali(3, p.totali, OrigineRevisione::PreventivoRapido), true);
    Riga altri = p.totali;
    altri.insert(QStringLiteral("v11"), 1234.5);
    QCOMPARE(*a.salvaTotali(3, altri, OrigineRevisione::Riprezzo, 2), true);
    // Revision 2 is no longer the last: refused, nothing written.
    QCOMPARE(*a.salvaTotali(3, p.totali, OrigineRevisione::Riprezzo, 2), false);
    // No model 9: refused.
    QCOMPARE(*a.salvaTotali(9, p.totali, OrigineRevisione::PreventivoRapido), false);
    QCOMPARE(db.righe(QStringLiteral("Revisioni")), 3);
    QCOMPARE(revisioniIn(db, QStringLiteral("Totali"), 9), 0);

    const auto elenco = a.revisioni(3);
    QVERIFY(elenco && elenco->size() == 3);
    QCOMPARE(elenco->at(0).origine, OrigineRevisione::Conferma);
    QCOMPARE(elenco->at(1).origine, OrigineRevisione::PreventivoRapido);
    QCOMPARE(elenco->at(2).origine, OrigineRevisione::Riprezzo);
    QCOMPARE(elenco->at(2).daRevisione, 2);
    QCOMPARE(elenco->at(2).importi.value(QStringLiteral("v11")), std::optional<double>(1234.5));
    QCOMPARE((*a.caricaRiga(Foglio::Totali, 3))->value(QStringLiteral("v11")), std::optional<double>(1234.5));
    const auto terza = a.caricaRevisione(3, 3);
    QVERIFY(terza && terza->has_value());
    QCOMPARE((*terza)->revisione.origine, OrigineRevisione::Riprezzo);
    QCOMPARE((*terza)->lavorazioni, std::optional<Riga>(**a.caricaRiga(Foglio::Lavorazioni, 3)));

    // Inside an outer transaction a refusal leaves the rows written before it to the caller's
    // rollback.
    Riga lav = **a.caricaRiga(Foglio::Lavorazioni, 3);
    const Riga primaLav = lav;
    lav.insert(QStringLiteral("v1"), 99.0);
    const auto fatto = a.inUnaTransazione([&]() -> Esito<void> {
        if (auto e = a.salvaRiga(Foglio::Lavorazioni, 3, lav); !e)
            return e;
        const auto s = a.salvaTotali(3, p.totali, OrigineRevisione::Riprezzo, 2);
        if (!s)
            return Errore{s.errore()};
        return *s ? Esito<void>() : Esito<void>(Errore{QStringLiteral("cambiato")});
    });
    QVERIFY(!fatto);
    QCOMPARE(**a.caricaRiga(Foglio::Lavorazioni, 3), primaLav);
    QCOMPARE(db.righe(QStringLiteral("Revisioni")), 3);

    const auto copia = a.duplicaModello(3);
    QVERIFY(copia && copia->has_value());
    const auto copiate = a.revisioni(**copia);
    QVERIFY(copiate && copiate->size() == 3);
    QCOMPARE(copiate->at(2).origine, OrigineRevisione::Riprezzo);
    QCOMPARE(copiate->at(2).daRevisione, 2);
    QVERIFY(*a.eliminaModello(3));
    QCOMPARE(revisioniIn(db, QStringLiteral("RevOrigine"), 3), 0);
}

void TestRevisioni::migrazione() {
    ArchivioTemporaneo db;
    // A file of the program before revisions: its tables, without those of revisions.
    for (const QString& t : TabelleRevisione)
        db.sql(QStringLiteral("DROP TABLE %1").arg(t));
    const auto p = Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), Prova::costiTipici(),
                                  Parametri::predefiniti());
    Archivio& a = db.archivio();
    QVERIFY(a.salvaParametri(Parametri::predefiniti()));
    db.sql(QStringLiteral("INSERT INTO Modello (codice, descr) VALUES (1, 'Uno'), (2, 'Due'), (5, 'Senza')"));
    const auto inserisci = [&](const QString& tabella, qint32 codice, const Riga& riga) {
        QStringList colonne{QStringLiteral("codice")};
        QVariantList valori{codice};
        for (auto it = riga.cbegin(); it != riga.cend(); ++it) {
            colonne << it.key();
            valori << (it.value() ? QVariant(*it.value()) : QVariant());
        }
        const QStringList segnaposti(colonne.size(), QStringLiteral("?"));
        db.sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(tabella, colonne.join(QLatin1Char(',')), segnaposti.join(QLatin1Char(','))),
               valori);
    };
    inserisci(QStringLiteral("Lavorazioni"), 1, p.lavorazioni);
    inserisci(QStringLiteral("Materiali"), 1, p.materiali);
    inserisci(QStringLiteral("Costi"), 1, p.costi);
    inserisci(QStringLiteral("Totali"), 1, p.totali);
    inserisci(QStringLiteral("Totali"), 2, p.totali);
    inserisci(QStringLiteral("Totali"), 0, p.totali); // code 0: no model's
    inserisci(QStringLiteral("Totali"), 9, p.totali); // a row left by a model deleted elsewhere
    db.sql(QStringLiteral("INSERT INTO Conferme (codice, data) VALUES (2, '2025-05-06T07:08:09')"));

    db.riapri();
    for (int volta = 0; volta < 2; ++volta) {
        QCOMPARE(db.righe(QStringLiteral("Revisioni")), 2);
        const auto uno = db.archivio().caricaRevisione(1, 1);
        QVERIFY(uno && uno->has_value());
        QVERIFY((*uno)->revisione.migrazione);
        QVERIFY((*uno)->revisione.utente.isEmpty());
        QCOMPARE((*uno)->revisione.importi, p.totali);
        QCOMPARE((*uno)->lavorazioni, std::optional<Riga>(p.lavorazioni));
        QCOMPARE((*uno)->costi, std::optional<Riga>(p.costi));
        QCOMPARE((*uno)->parametri, std::optional<RigaParametri>(Parametri::predefiniti()));
        const auto due = db.archivio().caricaRevisione(2, 1);
        QVERIFY(due && due->has_value());
        QCOMPARE((*due)->revisione.data, QStringLiteral("2025-05-06T07:08:09"));
        QVERIFY(!(*due)->lavorazioni && !(*due)->materiali && !(*due)->costi);
        QCOMPARE(revisioniIn(db, QStringLiteral("Revisioni"), 0), 0);
        QCOMPARE(revisioniIn(db, QStringLiteral("Revisioni"), 9), 0);
        QCOMPARE(revisioniIn(db, QStringLiteral("Revisioni"), 5), 0);
        // A second opening migrates nothing again.
        db.riapri();
    }
    QVERIFY(Prova::conferma(db.archivio(), 1, p));
    const auto elenco = db.archivio().revisioni(1);
    QCOMPARE(elenco->size(), 2);
    QVERIFY(!elenco->at(1).migrazione);
    QCOMPARE(elenco->at(1).numero, 2);
}

// Opened as the program opens it (check aside on a file, the look left for later on a server),
// a summary without its first revision gets it before the first read of revisions or the first
// write, not before.
void TestRevisioni::migrazioneRinviata_data() {
    QTest::addColumn<bool>("scrive"); // the first to come: a write, or a read of revisions
    QTest::newRow("prima una lettura") << false;
    QTest::newRow("prima una scrittura") << true;
}

void TestRevisioni::migrazioneRinviata() {
    QFETCH(bool, scrive);
    // On a file it is the check aside that leaves the migration for later.
    if (!ArchivioTemporaneo::suServer() && !MotoreFile::letturaDiretta())
        QSKIP("questa build legge SQLite solo attraverso Qt SQL: niente controllo né lettura in disparte "
              "(OFFERTIX_SQLITE_DIRETTO spento)");
    ArchivioTemporaneo db;
    const auto p = Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), Prova::costiTipici(),
                                  Parametri::predefiniti());
    QVERIFY(db.archivio().salvaParametri(Parametri::predefiniti()));
    QVERIFY(db.archivio().salvaModello({1, QStringLiteral("Uno")}));
    // Left by an older program: the summary, and no revision for it.
    QStringList colonne{QStringLiteral("codice")};
    QVariantList valori{1};
    for (auto it = p.totali.cbegin(); it != p.totali.cend(); ++it) {
        colonne << it.key();
        valori << (it.value() ? QVariant(*it.value()) : QVariant());
    }
    db.sql(QStringLiteral("INSERT INTO Totali (%1) VALUES (%2)")
               .arg(colonne.join(QLatin1Char(',')), QStringList(colonne.size(), QStringLiteral("?")).join(',')),
           valori);
    QCOMPARE(db.righe(QStringLiteral("Revisioni")), 0);

    auto aperto = ArchivioTemporaneo::suServer()
                      ? Apertura::apriServer(db.percorso(), QStringLiteral("prova"), Archivio::Verifica::InDisparte)
                      : Apertura::apri(db.percorso(), 10000, nullptr, Archivio::Verifica::InDisparte);
    QVERIFY2(aperto.ok(), qPrintable(aperto.errore()));
    Archivio& a = (*aperto)->archivio();
    QCOMPARE(db.righe(QStringLiteral("Revisioni")), 0);
    if (scrive) {
        QVERIFY(a.salvaModello({2, QStringLiteral("Due")}));
        QCOMPARE(db.righe(QStringLiteral("Revisioni")), 1);
    }
    const auto uno = a.caricaRevisione(1, 1);
    QVERIFY(uno && uno->has_value());
    QVERIFY((*uno)->revisione.migrazione);
    QCOMPARE((*uno)->revisione.importi, p.totali);
    QCOMPARE(db.righe(QStringLiteral("Revisioni")), 1);
}

void TestRevisioni::consuntivi() {
    ArchivioTemporaneo db;
    Archivio& a = db.archivio();
    QVERIFY(a.salvaModello({1, QStringLiteral("Uno")}));
    QVERIFY(a.salvaModello({2, QStringLiteral("Due")}));
    QVERIFY(a.salvaParametri(Parametri::predefiniti()));
    const auto p = Prova::calcola(Prova::lavorazioniTipiche(), Prova::materialiTipici(), Prova::costiTipici(),
                                  Parametri::predefiniti());
    QVERIFY(Prova::conferma(a, 1, p));
    QVERIFY(Prova::conferma(a, 1, p));
    QVERIFY(Prova::conferma(a, 2, p));

    Riga effettivi;
    effettivi.insert(QStringLiteral("v1"), 250.0);
    effettivi.insert(QStringLiteral("v2"), std::nullopt);
    QVERIFY(!a.salvaConsuntivo(1, 3, effettivi)); // no such revision
    QCOMPARE(db.righe(QStringLiteral("Consuntivi")), 0);
    QVERIFY(a.salvaConsuntivo(1, 1, effettivi));
    QVERIFY(a.salvaConsuntivo(1, 2, effettivi));
    effettivi.insert(QStringLiteral("v1"), 260.0);
    QVERIFY(a.salvaConsuntivo(1, 2, effettivi)); // typed again: the same row, edited
    QCOMPARE(db.righe(QStringLiteral("Consuntivi")), 2);
    const auto letto = a.caricaConsuntivo(1, 2);
    QVERIFY(letto && letto->has_value());
    QCOMPARE((*letto)->value(QStringLiteral("v1")), std::optional<double>(260.0));
    QCOMPARE((*letto)->value(QStringLiteral("v2")), std::optional<double>());
    QVERIFY(!a.caricaConsuntivo(2, 1)->has_value());

    // The register shows the last revision's: model 1 has it, model 2 none.
    auto ultimi = a.consuntiviUltimeRevisioni();
    QVERIFY(ultimi);
    QCOMPARE(ultimi->size(), 1);
    QCOMPARE(ultimi->at(0).codice, 1);
    QCOMPARE(ultimi->at(0).numero, 2);
    QCOMPARE(ultimi->at(0).importi, p.totali);
    // A newer revision has no actual costs yet: nothing to show for the model.
    QVERIFY(Prova::conferma(a, 1, p));
    ultimi = a.consuntiviUltimeRevisioni();
    QVERIFY(ultimi && ultimi->isEmpty());
    // The revision itself is untouched by the actual costs.
    QCOMPARE(a.caricaRevisione(1, 2)->value().revisione.importi, p.totali);
}

void TestRevisioni::scostamenti_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("preventivo"); // v1..v11, ";" between, "" for none
    QTest::addColumn<QString>("consuntivo");
    QTest::addColumn<QString>("differenze"); // per line, as shown; "" where there is none
    QTest::addColumn<QString>("percentuali");
    QTest::addColumn<QString>("totale"); // difference; percentage
    const QString quotato = QStringLiteral("100;200;300;400;0;50;25;10;1085;115;1200");
    QTest::newRow("C, riga per riga")
        << QLocale::c() << quotato << QStringLiteral("110;190;;;5;;;;;;")
        << QStringLiteral("10;-10;;;5;;;;;;") << QStringLiteral("10;-5;;;;;;;;;")
        << QStringLiteral("5;1.66666666666667");
    QTest::newRow("italiano, riga per riga")
        << italiano() << quotato << QStringLiteral("110,5;190;;;;;;;;;")
        << QStringLiteral("10,5;-10;;;;;;;;;") << QStringLiteral("10,5;-5;;;;;;;;;")
        << QStringLiteral("0,5;0,166666666666667");
    QTest::newRow("italiano, il totale stampo e gli aggiuntivi")
        << italiano() << quotato << QStringLiteral(";;;;;;;;1000;135;") << QStringLiteral(";;;;;;;;-85;20;")
        << QStringLiteral(";;;;;;;;-7,83410138248848;17,3913043478261;")
        << QStringLiteral("-65;-5,41666666666667");
    QTest::newRow("C, il totale compreso aggiuntivi vince")
        << QLocale::c() << quotato << QStringLiteral("120;;;;;;;;;;1500") << QStringLiteral("20;;;;;;;;;;300")
        << QStringLiteral("20;;;;;;;;;;25") << QStringLiteral("300;25");
    QTest::newRow("nulla di dato") << QLocale::c() << quotato << QStringLiteral(";;;;;;;;;;")
                                   << QStringLiteral(";;;;;;;;;;") << QStringLiteral(";;;;;;;;;;")
                                   << QStringLiteral(";");
}

void TestRevisioni::scostamenti() {
    QFETCH(QLocale, locale);
    QFETCH(QString, preventivo);
    QFETCH(QString, consuntivo);
    QFETCH(QString, differenze);
    QFETCH(QString, percentuali);
    QFETCH(QString, totale);
    QLocale::setDefault(locale);
    const auto riga = [](const QString& testi) {
        Riga r;
        const QStringList t = testi.split(QLatin1Char(';'));
        for (int i = 0; i < 11; ++i)
            r.insert(QStringLiteral("v%1").arg(i + 1),
                     t.value(i).isEmpty() ? std::nullopt : Numeri::leggi(t.value(i)));
        return r;
    };
    const auto mostra = [](const std::optional<double>& v) {
        return v ? Numeri::mostra(*v).value_or(QString()) : QString();
    };
    const auto e = Scostamenti::calcola(riga(preventivo), riga(consuntivo));
    QStringList d, p;
    for (const auto& v : e.righe) {
        d << mostra(v.differenza);
        p << mostra(v.percentuale);
    }
    QCOMPARE(d.join(QLatin1Char(';')), differenze);
    QCOMPARE(p.join(QLatin1Char(';')), percentuali);
    QCOMPARE(mostra(e.totale.differenza) + QLatin1Char(';') + mostra(e.totale.percentuale), totale);
}

QTEST_GUILESS_MAIN(TestRevisioni)
#include "test_revisioni.moc"
