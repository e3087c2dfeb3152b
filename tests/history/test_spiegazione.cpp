// Why amounts moved between two revisions: the worked example run again from its frozen copies,
// each changed input or rate alone on the older copy; one changed rate takes the whole change of
// every amount it moves, two changed operands of one product leave a joint part, a stored result
// that changed alone explains nothing; the comparison window says it beside each amount.

#include "core/numeri.h"
#include "core/parametri.h"
#include "history/frmconfronto.h"
#include "history/frmrevisione.h"
#include "history/spiegazione.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"
#include "tests/support/locali.h"
#include "ui/frmdettagliocalcolo.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace offertix;

namespace {

// The worked example's inputs on the three sheets, at the parameter sheet's default rates.
CopiaRevisione esempio() {
    CopiaRevisione c;
    c.lavorazioni = Riga{{"v1", 60}, {"v2", 40},   {"v3", 100}, {"v6", 5},    {"v8", 20}, {"v9", 10},
                         {"v11", 8}, {"v12", 7.5}, {"v15", 2},  {"v18", 100}, {"v22", 2}, {"v24", 20}};
    c.materiali =
        Riga{{"v1", 2}, {"v7", 1.5}, {"v14", 4}, {"v16", 120}, {"v17", 300}, {"p1", 1}, {"p2", 2}, {"p3", 2}};
    c.costi = Riga{{"v1", 10}, {"v3", 5}, {"v4", 10}};
    c.parametri = Parametri::predefiniti();
    return c;
}

// As a confirm leaves it: every computed value stored in its row, the summary's amounts too.
CopiaRevisione congela(CopiaRevisione c) {
    const Spiegazione::Importi importi = Spiegazione::importi(c);
    for (auto it = importi.cbegin(); it != importi.cend(); ++it) {
        const QString tabella = it.key().section(QLatin1Char('.'), 0, 0);
        const QString colonna = it.key().section(QLatin1Char('.'), 1);
        std::optional<Riga>* riga = tabella == "Lavorazioni" ? &c.lavorazioni
                                    : tabella == "Materiali" ? &c.materiali
                                    : tabella == "Costi"     ? &c.costi
                                                             : nullptr;
        if (riga)
            (**riga)[colonna] = it.value();
        else
            c.revisione.importi[colonna] = it.value();
    }
    return c;
}

void cambia(CopiaRevisione& c, const QString& chiave, double valore) {
    const QString tabella = chiave.section(QLatin1Char('.'), 0, 0);
    const QString colonna = chiave.section(QLatin1Char('.'), 1);
    if (tabella == "Parametri")
        c.parametri->p[size_t(colonna.mid(1).toInt() - 1)] = valore;
    else if (tabella == "Lavorazioni")
        (*c.lavorazioni)[colonna] = valore;
    else if (tabella == "Materiali")
        (*c.materiali)[colonna] = valore;
    else
        (*c.costi)[colonna] = valore;
}

using Cambi = QList<std::pair<QString, double>>;

bool stessi(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

class TestSpiegazione : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void esempioRicalcolato();
    void quote_data();
    void quote();
    void unaTariffaPrendeTutto_data();
    void unaTariffaPrendeTutto();
    void finestra();
    void dettaglioDellaRevisione();
};

// The recomputation gives the worked example's amounts.
void TestSpiegazione::esempioRicalcolato() {
    const Spiegazione::Importi i = Spiegazione::importi(esempio());
    QCOMPARE(i.value("Lavorazioni.v7"), 140.0);
    QCOMPARE(i.value("Lavorazioni.v35"), 275.0);
    QCOMPARE(i.value("Materiali.v2"), 62.4);
    QCOMPARE(i.value("Materiali.v13"), 650.0);
    QCOMPARE(i.value("Costi.v2"), 350.0);
    QVERIFY(i.contains("Totali.v11"));
    QCOMPARE(i.value("Totali.v1"), 275.0);
}

void TestSpiegazione::quote_data() {
    QTest::addColumn<Cambi>("cambi");
    QTest::addColumn<QString>("importo");
    QTest::addColumn<double>("vecchio");
    QTest::addColumn<double>("nuovo");
    QTest::addColumn<QStringList>("attese"); // "Tabella.colonna effetto", in order
    QTest::addColumn<double>("congiunto");
    // 3 dm3 milled at 35 instead of 30.
    QTest::newRow("una tariffa") << Cambi{{"Parametri.p5", 35}} << "Lavorazioni.v7" << 140.0 << 155.0
                                 << QStringList{"Parametri.p5 15"} << 0.0;
    // 80 % milled of 5 dm3 instead of 60 %.
    QTest::newRow("un dato") << Cambi{{"Lavorazioni.v1", 80}} << "Lavorazioni.v7" << 140.0 << 170.0
                             << QStringList{"Lavorazioni.v1 30"} << 0.0;
    // The rate and the volume it multiplies: 15 and 28 alone, 3 more together.
    QTest::newRow("due operandi") << Cambi{{"Lavorazioni.v6", 6}, {"Parametri.p5", 35}} << "Lavorazioni.v7"
                                  << 140.0 << 186.0 << QStringList{"Lavorazioni.v6 28", "Parametri.p5 15"}
                                  << 3.0;
    // The design hours move the summary's total through the design cost and both surcharges.
    QTest::newRow("ore di progettazione")
        << Cambi{{"Costi.v1", 12}} << "Costi.v2" << 350.0 << 420.0 << QStringList{"Costi.v1 70"} << 0.0;
    // A stored result is recomputed: changed alone it moves nothing.
    QTest::newRow("risultato memorizzato")
        << Cambi{{"Lavorazioni.v7", 999}} << QString() << 0.0 << 0.0 << QStringList{} << 0.0;
}

void TestSpiegazione::quote() {
    QFETCH(Cambi, cambi);
    QFETCH(QString, importo);
    QFETCH(double, vecchio);
    QFETCH(double, nuovo);
    QFETCH(QStringList, attese);
    QFETCH(double, congiunto);
    const CopiaRevisione prima = congela(esempio());
    CopiaRevisione dopo = esempio();
    for (const auto& [chiave, valore] : cambi)
        cambia(dopo, chiave, valore);
    dopo = congela(dopo);
    for (const auto& [chiave, valore] : cambi)
        if (chiave == "Lavorazioni.v7")
            cambia(dopo, chiave, valore);

    const QList<Spiegazione::Motivo> motivi = Spiegazione::motivi(prima, dopo);
    if (importo.isEmpty()) {
        QVERIFY(motivi.isEmpty());
        return;
    }
    const auto it =
        std::find_if(motivi.cbegin(), motivi.cend(), [&](const auto& m) { return m.importo == importo; });
    QVERIFY(it != motivi.cend());
    QCOMPARE(it->vecchio, vecchio);
    QCOMPARE(it->nuovo, nuovo);
    QStringList quote;
    for (const Spiegazione::Quota& q : it->quote)
        quote << QStringLiteral("%1.%2 %3").arg(q.tabella, q.colonna, *Numeri::mostra(q.effetto));
    QCOMPARE(quote, attese);
    QCOMPARE(it->congiunto, congiunto);
    // Every amount's shares and joint part add up to its change.
    for (const Spiegazione::Motivo& m : motivi) {
        double somma = m.congiunto;
        for (const Spiegazione::Quota& q : m.quote)
            somma += q.effetto;
        QVERIFY2(qFuzzyCompare(1 + somma, 1 + (m.nuovo - m.vecchio)), qPrintable(m.importo));
    }
}

void TestSpiegazione::unaTariffaPrendeTutto_data() {
    QTest::addColumn<int>("parametro");
    for (int n = 1; n <= NumeroParametri; ++n)
        QTest::addRow("p%d", n) << n;
}

// Whatever the rate, when it alone changed it takes the whole change of every amount, to the bit.
void TestSpiegazione::unaTariffaPrendeTutto() {
    QFETCH(int, parametro);
    const CopiaRevisione prima = congela(esempio());
    CopiaRevisione dopo = esempio();
    // Band limits move past the worked depths (100 and 20); other rates by a fraction.
    const double vecchio = *dopo.parametri->p[size_t(parametro - 1)];
    cambia(dopo, QStringLiteral("Parametri.p%1").arg(parametro), parametro <= 3 ? 10 : vecchio * 1.37 + 0.5);
    dopo = congela(dopo);

    const QList<Spiegazione::Motivo> motivi = Spiegazione::motivi(prima, dopo);
    // Unused by the example: the third band limit, the rate above the second limit (its depths are
    // 100 and 20), the sprue and the hot runner (it takes a nozzle). Every other rate moves something.
    QCOMPARE(motivi.isEmpty(), parametro == 3 || parametro == 6 || parametro == 15 || parametro == 17);
    for (const Spiegazione::Motivo& m : motivi) {
        QCOMPARE(m.quote.size(), 1);
        QCOMPARE(m.quote[0].tabella, QStringLiteral("Parametri"));
        QCOMPARE(m.quote[0].colonna, QStringLiteral("p%1").arg(parametro));
        QVERIFY2(stessi(m.quote[0].effetto, m.nuovo - m.vecchio), qPrintable(m.importo));
        QVERIFY2(m.congiunto == 0, qPrintable(m.importo));
    }
}

// The comparison says beside each amount what moved it, in the user's form.
void TestSpiegazione::finestra() {
    QLocale::setDefault(italiano());
    CopiaRevisione prima = congela(esempio());
    prima.revisione.numero = 1;
    CopiaRevisione dopo = esempio();
    cambia(dopo, "Parametri.p5", 35);
    cambia(dopo, "Lavorazioni.v6", 6);
    dopo = congela(dopo);
    dopo.revisione.numero = 2;
    frmConfronto f(prima, dopo, QStringLiteral("Coperchio"), {{"Lavorazioni.v6", "Vol calcolato"}});
    auto* t = f.findChild<QTableWidget*>(QStringLiteral("tblConfronto"));
    QVERIFY(t);
    QCOMPARE(t->columnCount(), 4);
    QCOMPARE(t->horizontalHeaderItem(3)->text(), QStringLiteral("Perché"));
    QMap<QString, QString> perche;
    for (int i = 0; i < t->rowCount(); ++i)
        perche.insert(t->item(i, 0)->data(Qt::UserRole).toString(), t->item(i, 3)->text());
    QCOMPARE(perche.value("Lavorazioni.v7"), QStringLiteral("Vol calcolato +28; Parametri: ") +
                                                 Parametri::nomeLeggibile(5) +
                                                 QStringLiteral(" +15; insieme +3"));
    // The summary's amounts in money.
    QVERIFY2(perche.value("Totali.v1").endsWith(QStringLiteral(" +3,00")),
             qPrintable(perche.value("Totali.v1")));
    // An input is not explained by itself.
    QCOMPARE(perche.value("Parametri.p5"), QString());
}

// A revision's amount explained from its frozen copies, down into the sheet that published it.
void TestSpiegazione::dettaglioDellaRevisione() {
    QLocale::setDefault(italiano());
    ArchivioTemporaneo db;
    FintiMessaggi messaggi;
    CopiaRevisione copia = congela(esempio());
    copia.revisione.numero = 3;
    // As stored, the grand total differs from what its copies give now.
    copia.revisione.importi["v11"] = 1;
    const Confronto::Didascalie didascalie{{"Totali.v1", "Calcolo dei costi: Costo lavorazione stampo"},
                                           {"Lavorazioni.v35", "Costo totale lavorazione stampo"}};
    frmRevisione f(db.archivio(), messaggi, copia, QStringLiteral("Coperchio"), didascalie);
    f.show();

    const auto apri = [&f](const char* nome) -> frmDettaglioCalcolo* {
        auto* campo = f.findChild<QLineEdit*>(QLatin1String(nome));
        QContextMenuEvent evento(QContextMenuEvent::Mouse, QPoint(3, 3), campo->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(campo, &evento);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return nullptr;
        QAction* dettaglio = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Dettaglio calcolo"))
                dettaglio = a;
        if (dettaglio)
            dettaglio->trigger();
        menu->close();
        const auto aperti = f.findChildren<frmDettaglioCalcolo*>();
        return aperti.isEmpty() ? nullptr : aperti.last();
    };

    frmDettaglioCalcolo* d = apri("txt1");
    QVERIFY(d);
    const QTreeWidgetItem* radice = d->findChild<QTreeWidget*>()->topLevelItem(0);
    QCOMPARE(radice->text(0), QStringLiteral("Calcolo dei costi: Costo lavorazione stampo"));
    QCOMPARE(radice->text(1), QStringLiteral("275 €"));
    QCOMPARE(radice->childCount(), 1);
    const QTreeWidgetItem* pubblicato = radice->child(0);
    // Under it the machining sheet's total as it computed it, its two halves (fields without a
    // caption in the table are named by their column).
    QCOMPARE(pubblicato->text(2), QStringLiteral("da un altro foglio: Lavorazioni.v17 + Lavorazioni.v34"));
    QCOMPARE(pubblicato->childCount(), 2);
    QCOMPARE(pubblicato->child(0)->text(1), QStringLiteral("247 €"));
    QCOMPARE(pubblicato->child(1)->text(1), QStringLiteral("28 €"));
    QVERIFY(pubblicato->child(0)->childCount() == 4);
    QVERIFY(!d->findChild<QLabel*>(QStringLiteral("avviso"))->isVisible());
    d->close();

    // The materials' published sum, and the additional costs' share of the mould's cost, whose
    // materials total comes from the materials sheet in turn.
    d = apri("txt3");
    QVERIFY(d);
    const QTreeWidgetItem* materiali = d->findChild<QTreeWidget*>()->topLevelItem(0)->child(0);
    QCOMPARE(materiali->text(2), QStringLiteral("da un altro foglio: Materiali.v2 + Materiali.v8"));
    QCOMPARE(materiali->childCount(), 2);
    QCOMPARE(materiali->child(0)->text(1), QStringLiteral("62,4 €"));
    d->close();
    d = apri("txt7");
    QVERIFY(d);
    QStringList origini;
    for (QTreeWidgetItemIterator it(d->findChild<QTreeWidget*>()); *it; ++it)
        origini << (*it)->text(2);
    QVERIFY2(origini.contains(QStringLiteral("da un altro foglio: Materiali.v19")),
             qPrintable(origini.join('\n')));
    d->close();

    d = apri("txt11");
    QVERIFY(d);
    auto* avviso = d->findChild<QLabel*>(QStringLiteral("avviso"));
    QVERIFY(avviso->isVisible());
    QVERIFY2(avviso->text().startsWith(QStringLiteral("Il campo mostra 1,")), qPrintable(avviso->text()));
    QVERIFY(messaggi.testi().isEmpty());
}

QTEST_MAIN(TestSpiegazione)
#include "test_spiegazione.moc"
