// "Dettaglio calcolo" on the sheets and the summary: the item is in the context menu of the
// fields a calculation writes and only there, and it opens the amount's tree with its formula
// and operands in the user's number format, down to the typed values and the rates.

#include "core/parametri.h"
#include "core/statopreventivo.h"
#include "tests/sheets/parametripredefiniti.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/banco.h"
#include "tests/support/locali.h"
#include "ui/frmdettagliocalcolo.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace offertix;

Q_DECLARE_METATYPE(Finestra)

class TestDettaglioCalcolo : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void albero_data();
    void albero();
    void soloSuiCampiCalcolati_data();
    void soloSuiCampiCalcolati();
    void valoreSuperato();
    void totaliDiAltroModello_data();
    void totaliDiAltroModello();

private:
    // Right-clicks the field; the menu that opens, or nullptr.
    QMenu* menuDi(const QString& campo);
    QAction* azione(QMenu* menu) const;
    frmDettaglioCalcolo* apriDettaglio(const QString& campo);

    std::unique_ptr<ArchivioTemporaneo> m_db;
    std::unique_ptr<Banco> m_banco;
    std::unique_ptr<QWidget> m_principale;
};

void TestDettaglioCalcolo::init() {
    QLocale::setDefault(italiano());
    m_db = std::make_unique<ArchivioTemporaneo>();
    QVERIFY(m_db->archivio().salvaParametri(Parametri::predefiniti()));
    m_banco = std::make_unique<Banco>(m_db->archivio());
    m_banco->messaggi.permettiAvvisi(false);
    m_principale = std::make_unique<QWidget>();
    m_principale->setGeometry(100, 100, 1200, 700);
}

void TestDettaglioCalcolo::cleanup() {
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    m_banco.reset();
    m_principale.reset();
    m_db.reset();
    QLocale::setDefault(QLocale::c());
}

QMenu* TestDettaglioCalcolo::menuDi(const QString& campo) {
    QLineEdit* e = m_banco->campo(campo);
    if (!e)
        return nullptr;
    QContextMenuEvent evento(QContextMenuEvent::Mouse, QPoint(5, 5), e->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(e, &evento);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* TestDettaglioCalcolo::azione(QMenu* menu) const {
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Dettaglio calcolo"))
            return a;
    return nullptr;
}

frmDettaglioCalcolo* TestDettaglioCalcolo::apriDettaglio(const QString& campo) {
    QMenu* menu = menuDi(campo);
    if (!menu || !azione(menu))
        return nullptr;
    azione(menu)->trigger();
    menu->close();
    auto* f = m_banco->finestra()->findChild<frmDettaglioCalcolo*>();
    return f && f->isVisible() ? f : nullptr;
}

// A row of the tree as "voce | valore | formula o origine".
static QString riga(const QTreeWidgetItem* voce) {
    return voce->text(0) + QStringLiteral(" | ") + voce->text(1) + QStringLiteral(" | ") + voce->text(2);
}

void TestDettaglioCalcolo::albero_data() {
    QTest::addColumn<Finestra>("finestra");
    QTest::addColumn<Testi>("testi");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("radice");
    QTest::addColumn<QStringList>("figli");
    QTest::addColumn<QString>("nipote"); // one row somewhere below the operands

    QTest::newRow("sgrossatura matrice")
        << Finestra::Lavorazioni << testiEsempio(true) << "txt7"
        << "«Costo lavorazione» (\"Sgrossatura\", \"Lavorazioni matrice\") | 140 € | = Costo fresatura + "
           "Costo tornitura"
        << QStringList{"Costo fresatura | 90 € | Vol fresato × Costo della fresatura (profondità fino a 150)",
                       "+ Costo tornitura | 50 € | Costo della tornitura × Vol tornito"}
        << "× «Costo della fresatura» (seconda riga) della scheda \"Fresatura\" — profondità fino a 150 | 30 "
           "€/dm3 | parametro 5";
    QTest::newRow("foratura, dal volume scritto")
        << Finestra::Lavorazioni << testiEsempio(true) << "txt14"
        << "«Costo lavorazione» (\"Trapanatura\", \"Lavorazioni matrice\") | 13 € | = Vol calcolato × Costo "
           "della trapanatura"
        << QStringList{"«Vol calcolato» (\"Trapanatura\", \"Lavorazioni matrice\") | 0,5 dm3 | calcolato: "
                       "Vol del grezzo − Vol lavorato",
                       "× «Costo della trapanatura» della scheda \"Trapanatura\" | 26 €/dm3 | parametro 10"}
        << "− «Vol lavorato» (\"Trapanatura\", \"Lavorazioni matrice\") | 7,5 dm3 | dato del foglio";
    QTest::newRow("grezzo matrice")
        << Finestra::Materiali << Testi{{"txt1", "2"}} << "txt2"
        << "«Costo materiale» (\"Grezzo matrice\", \"Materiali matrice\") | 62,4 € | = "
           "Volume × Densità × Costo per unità di massa"
        << QStringList{"«Volume» (\"Grezzo matrice\", \"Materiali matrice\") | 2 dm3 | dato del foglio",
                       "× «Densità» della scheda \"Materiali stampo\" | 7,8 kg/dm3 | parametro 11",
                       "× «Costo per unità di massa» della scheda \"Materiali stampo\" | 4 €/kg | parametro "
                       "12"}
        << QString();
    QTest::newRow("costi aggiuntivi")
        << Finestra::Costi << Testi{{"txt1", "10"}, {"txt3", "5"}, {"txt4", "10"}} << "txt5"
        << "«Costi aggiuntivi totali» | 52,5 € | = Costo carrelli + Costo aggiuntivi"
        << QStringList{"Costo carrelli | 17,5 € | Carrelli % × Costo dello stampo ÷ 100",
                       "+ Costo aggiuntivi | 35 € | Costi aggiuntivi % × Costo dello stampo ÷ 100"}
        << "+ «Costo progettazione» (\"Progettazione\") | 350 € | calcolato: Costo orario di progettazione × "
           "Tempo (ore)";
}

void TestDettaglioCalcolo::albero() {
    QFETCH(Finestra, finestra);
    QFETCH(Testi, testi);
    QFETCH(QString, campo);
    QFETCH(QString, radice);
    QFETCH(QStringList, figli);
    QFETCH(QString, nipote);
    m_banco->apri(finestra, m_principale.get());
    m_banco->finestra()->show();
    m_banco->scrivi(testi);
    QVERIFY(m_banco->calcola());

    frmDettaglioCalcolo* dettaglio = apriDettaglio(campo);
    QVERIFY(dettaglio);
    QCOMPARE(dettaglio->windowTitle(), QStringLiteral("Dettaglio calcolo"));
    QCOMPARE(dettaglio->objectName(), QStringLiteral("frmDettaglioCalcolo"));
    auto* albero = dettaglio->findChild<QTreeWidget*>();
    QVERIFY(albero);
    QCOMPARE(albero->topLevelItemCount(), 1);
    const QTreeWidgetItem* r = albero->topLevelItem(0);
    QCOMPARE(riga(r), radice);
    QStringList sotto;
    for (int i = 0; i < r->childCount(); ++i)
        sotto << riga(r->child(i));
    QCOMPARE(sotto, figli);
    QVERIFY(r->isExpanded());
    if (!nipote.isEmpty()) {
        QStringList tutte;
        for (QTreeWidgetItemIterator it(albero); *it; ++it)
            tutte << riga(*it);
        QVERIFY2(tutte.contains(nipote), qPrintable(tutte.join(QLatin1Char('\n'))));
    }
    // The field shows what the tree explains: no warning.
    QVERIFY(!dettaglio->findChild<QLabel*>(QStringLiteral("avviso"))->isVisible());
}

void TestDettaglioCalcolo::soloSuiCampiCalcolati_data() {
    QTest::addColumn<Finestra>("finestra");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<bool>("offerto");
    QTest::newRow("lavorazioni, dato") << Finestra::Lavorazioni << "txt1" << false;
    QTest::newRow("lavorazioni, vol calcolato") << Finestra::Lavorazioni << "txt6" << false;
    QTest::newRow("lavorazioni, totale") << Finestra::Lavorazioni << "txt35" << true;
    QTest::newRow("materiali, estrattori") << Finestra::Materiali << "txt14" << false;
    QTest::newRow("materiali, totale") << Finestra::Materiali << "txt19" << true;
    QTest::newRow("costi, ore") << Finestra::Costi << "txt1" << false;
    QTest::newRow("costi, progettazione") << Finestra::Costi << "txt2" << true;
    QTest::newRow("riepilogo, totale") << Finestra::Calcolo << "txt11" << true;
    QTest::newRow("parametri") << Finestra::Parametri << "txt1" << false;
}

void TestDettaglioCalcolo::soloSuiCampiCalcolati() {
    QFETCH(Finestra, finestra);
    QFETCH(QString, campo);
    QFETCH(bool, offerto);
    m_banco->apri(finestra, m_principale.get());
    m_banco->finestra()->show();
    QMenu* menu = menuDi(campo);
    // Every field keeps its usual menu (copy, paste ...).
    QVERIFY(menu);
    QVERIFY(!menu->actions().isEmpty());
    QCOMPARE(azione(menu) != nullptr, offerto);
    QVERIFY(m_banco->messaggi.testi().isEmpty());
}

// The tree explains the fields as they stand; a result calculated before an edit is told apart.
void TestDettaglioCalcolo::valoreSuperato() {
    m_banco->apri(Finestra::Costi, m_principale.get());
    m_banco->finestra()->show();
    m_banco->scrivi({{"txt1", "10"}, {"txt3", "0"}, {"txt4", "0"}});
    QVERIFY(m_banco->calcola());
    m_banco->scrivi({{"txt1", "12"}});
    frmDettaglioCalcolo* dettaglio = apriDettaglio("txt2");
    QVERIFY(dettaglio);
    const QTreeWidgetItem* r = dettaglio->findChild<QTreeWidget*>()->topLevelItem(0);
    QCOMPARE(r->text(1), QStringLiteral("420 €"));
    QCOMPARE(m_banco->campo("txt2")->text(), QStringLiteral("350"));
    auto* avviso = dettaglio->findChild<QLabel*>(QStringLiteral("avviso"));
    QVERIFY(avviso->isVisible());
    QVERIFY2(avviso->text().contains(QStringLiteral("350")) &&
                 avviso->text().contains(QStringLiteral("«Calcola»")),
             qPrintable(avviso->text()));
}

void TestDettaglioCalcolo::totaliDiAltroModello_data() {
    QTest::addColumn<Finestra>("finestra");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<bool>("altro"); // the machining total published for another model
    QTest::newRow("costi, stesso modello") << Finestra::Costi << "txt5" << false;
    QTest::newRow("costi, altro modello") << Finestra::Costi << "txt5" << true;
    QTest::newRow("riepilogo, stesso modello") << Finestra::Calcolo << "txt1" << false;
    QTest::newRow("riepilogo, altro modello") << Finestra::Calcolo << "txt1" << true;
}

// Totals another model published price nothing on these windows, and explain nothing either.
void TestDettaglioCalcolo::totaliDiAltroModello() {
    QFETCH(Finestra, finestra);
    QFETCH(QString, campo);
    QFETCH(bool, altro);
    m_banco->stato.CodiceModello = 3;
    m_banco->stato.ModelloLavorazione = altro ? 2 : 3;
    m_banco->apri(finestra, m_principale.get());
    m_banco->finestra()->show();
    if (finestra == Finestra::Costi)
        m_banco->scrivi({{"txt1", "1"}, {"txt3", "1"}, {"txt4", "1"}});
    QMenu* menu = menuDi(campo);
    QVERIFY(menu);
    QCOMPARE(azione(menu) != nullptr, !altro);
    QVERIFY(m_banco->messaggi.testi().isEmpty());
}

QTEST_MAIN(TestDettaglioCalcolo)
#include "test_dettagliocalcolo.moc"
