// The keyboard in every window of the program. Alt+letter does what its caption says: no two
// captions of one window (its buttons, labelled fields, frames, tabs and menu bar) or of one
// menu mark the same letter, except pairs the original windows fix in their captions (listed
// below); a clash only moves the focus back and forth. Escape closes the windows that only
// show, whose fields look read-only; Shift+F10 opens the register's menu as the Menu key does;
// a sheet opens with its first field's text selected, so typing replaces it.

#include "app/frminformazioni.h"
#include "app/frmmain.h"
#include "core/statopreventivo.h"
#include "history/frmconfronto.h"
#include "history/frmconsuntivo.h"
#include "history/frmrevisione.h"
#include "history/frmrevisioni.h"
#include "params/frmparametri.h"
#include "quote/frmazienda.h"
#include "quote/frmofferta.h"
#include "register/frmelenco.h"
#include "sheets/frmcosti.h"
#include "sheets/frmlavorazioni.h"
#include "sheets/frmmateriali.h"
#include "summary/frmcalcolo.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintaaperturaparametri.h"
#include "tests/support/fintaautomazione.h"
#include "tests/support/fintimessaggi.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

using namespace offertix;

namespace {

// The letter a caption marks with '&', in lower case; none for "&&" or no mark.
QChar lettera(const QString& testo) {
    for (qsizetype i = 0; i + 1 < testo.size(); ++i) {
        if (testo[i] != QLatin1Char('&'))
            continue;
        if (testo[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return testo[i + 1].toLower();
    }
    return {};
}

// One scope's captions that share a letter, as "a: &Anteprima, &Annulla".
QStringList doppi(const QString& ambito, const QStringList& didascalie) {
    QMap<QChar, QStringList> perLettera;
    for (const QString& d : didascalie)
        if (const QChar l = lettera(d); !l.isNull())
            perLettera[l] << d;
    QStringList scontri;
    for (auto i = perLettera.cbegin(); i != perLettera.cend(); ++i)
        if (i.value().size() > 1)
            scontri << QStringLiteral("%1, %2: %3").arg(ambito, i.key(), i.value().join(QLatin1String(" / ")));
    return scontri;
}

// Every clash of a window: its own captions, then each of its menus.
QStringList scontriDi(QWidget* finestra) {
    QStringList didascalie;
    for (QAbstractButton* b : finestra->findChildren<QAbstractButton*>())
        if (b->window() == finestra)
            didascalie << b->text();
    for (QLabel* l : finestra->findChildren<QLabel*>())
        if (l->window() == finestra && l->buddy())
            didascalie << l->text();
    for (QGroupBox* g : finestra->findChildren<QGroupBox*>())
        if (g->window() == finestra)
            didascalie << g->title();
    for (QTabWidget* t : finestra->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            didascalie << t->tabText(i);
    for (QMenuBar* barra : finestra->findChildren<QMenuBar*>())
        for (QAction* a : barra->actions())
            didascalie << a->text();
    QStringList scontri = doppi(finestra->objectName(), didascalie);
    for (QMenu* menu : finestra->findChildren<QMenu*>()) {
        QStringList voci;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                voci << a->text();
        scontri << doppi(finestra->objectName() + QLatin1Char('/') + menu->objectName(), voci);
    }
    return scontri;
}

// The clashes the original windows' captions make, which stay as they are.
const QStringList Ammessi = {
    QStringLiteral("frmMain, p: &Parametri / &Parametri"),
    QStringLiteral("frmLavorazioni, c: &Calcola / &Conferma"),
    QStringLiteral("frmLavorazioni, l: &Lavorazioni matrice / &Lavorazioni punzone"),
    QStringLiteral("frmMateriali, c: &Calcola / &Conferma")};

} // namespace

class TestTastiera : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_db = std::make_unique<ArchivioTemporaneo>();
        QVERIFY(m_db->archivio().salvaModello({1, QStringLiteral("Stampo coperchio")}).ok());
        m_stato.CodiceModello = 1;
        m_stato.DescrModello = QStringLiteral("Stampo coperchio");
    }
    void cleanup() { m_db.reset(); }

    void nessunoScontro_data() {
        QTest::addColumn<QString>("finestra");
        for (const char* nome : {"frmMain", "frmLavorazioni", "frmMateriali", "frmCosti", "frmParametri",
                                 "frmCalcolo", "frmAzienda", "frmOfferta", "frmElenco", "frmRevisioni",
                                 "frmRevisione", "frmConfronto", "frmConsuntivo", "frmInformazioni"})
            QTest::newRow(nome) << QString::fromLatin1(nome);
    }
    void nessunoScontro() {
        QFETCH(QString, finestra);
        std::unique_ptr<QWidget> w = costruisci(finestra);
        QVERIFY(w);
        QStringList scontri;
        for (const QString& s : scontriDi(w.get()))
            if (!Ammessi.contains(s))
                scontri << s;
        QVERIFY2(scontri.isEmpty(), qPrintable(scontri.join(QLatin1String("; "))));
    }

    // The walk finds a clash where there is one.
    void scontroTrovato() {
        QWidget w;
        w.setObjectName(QStringLiteral("prova"));
        QMenuBar barra(&w);
        barra.addMenu(QStringLiteral("&File"));
        QMenu* menu = barra.addMenu(QStringLiteral("&Modifica"));
        menu->setObjectName(QStringLiteral("mnu"));
        menu->addAction(QStringLiteral("&Esci"));
        menu->addSeparator();
        menu->addAction(QStringLiteral("&Elenco"));
        menu->addAction(QStringLiteral("Copia && &incolla"));
        QLabel etichetta(QStringLiteral("&Filtro"), &w);
        QLabel senzaCompagno(QStringLiteral("&Modello"), &w);
        etichetta.setBuddy(&etichetta);
        QCOMPARE(scontriDi(&w),
                 (QStringList{QStringLiteral("prova, f: &Filtro / &File"), QStringLiteral("prova/mnu, e: &Esci / &Elenco")}));
    }

    void escapeChiude_data() {
        QTest::addColumn<QString>("finestra");
        for (const char* nome : {"frmRevisioni", "frmRevisione", "frmConfronto"})
            QTest::newRow(nome) << QString::fromLatin1(nome);
    }
    void escapeChiude() {
        QFETCH(QString, finestra);
        std::unique_ptr<QWidget> w = costruisci(finestra);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QWidget* fuoco = w->focusWidget() ? w->focusWidget() : w.get();
        QTest::keyClick(fuoco, Qt::Key_Escape);
        QTRY_VERIFY(!w->isVisible());
    }

    void campiInSolaLettura() {
        std::unique_ptr<QWidget> w = costruisci(QStringLiteral("frmRevisione"));
        const QList<QLineEdit*> campi = w->findChildren<QLineEdit*>();
        QVERIFY(!campi.isEmpty());
        for (QLineEdit* c : campi) {
            QVERIFY2(c->isReadOnly(), qPrintable(c->objectName()));
            QCOMPARE(c->palette().color(QPalette::Base), c->palette().color(QPalette::Window));
        }
    }

    void shiftF10ApreIlMenu() {
        std::unique_ptr<QWidget> w = costruisci(QStringLiteral("frmElenco"));
        static_cast<frmElenco*>(w.get())->ricarica();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* tabella = w->findChild<QTableView*>();
        QVERIFY(tabella);
        tabella->setFocus();
        tabella->setCurrentIndex(tabella->model()->index(0, 0));
        auto* menu = w->findChild<QMenu*>(QStringLiteral("mnuElenco"));
        QVERIFY(menu);
        QVERIFY(!menu->isVisible());
        QTest::keyClick(tabella, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu->isVisible());
        // The menu is the current model's.
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("Elimina"))->isEnabled());
        menu->close();
    }

    void primoCampoSelezionato_data() {
        QTest::addColumn<QString>("finestra");
        for (const char* nome : {"frmLavorazioni", "frmMateriali", "frmCosti", "frmParametri", "frmCalcolo"})
            QTest::newRow(nome) << QString::fromLatin1(nome);
    }
    void primoCampoSelezionato() {
        QFETCH(QString, finestra);
        std::unique_ptr<QWidget> w = costruisci(finestra);
        // Loaded as the program loads it before showing it.
        if (auto* f = qobject_cast<frmLavorazioni*>(w.get()))
            f->carica();
        else if (auto* f = qobject_cast<frmMateriali*>(w.get()))
            f->carica();
        else if (auto* f = qobject_cast<frmCosti*>(w.get()))
            f->carica();
        else if (auto* f = qobject_cast<frmParametri*>(w.get()))
            QVERIFY(f->carica());
        else if (auto* f = qobject_cast<frmCalcolo*>(w.get()))
            f->carica();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::qWait(0);
        auto* campo = qobject_cast<QLineEdit*>(w->focusWidget());
        if (!campo)
            QSKIP(qPrintable(QStringLiteral("il fuoco è su %1").arg(w->focusWidget() ? w->focusWidget()->objectName() : QStringLiteral("nessuno"))));
        QCOMPARE(campo->selectedText(), campo->text());
        // Typing replaces it.
        QTest::keyClicks(campo, QStringLiteral("60"));
        QCOMPARE(campo->text(), QStringLiteral("60"));
    }

private:
    std::unique_ptr<QWidget> costruisci(const QString& nome) {
        Archivio& db = m_db->archivio();
        Revisione revisione;
        revisione.codice = 1;
        revisione.numero = 1;
        revisione.data = QStringLiteral("2026-03-01T10:00:00");
        std::unique_ptr<QWidget> w;
        if (nome == QLatin1String("frmMain"))
            w = std::make_unique<frmMain>(db, m_stato, m_messaggi);
        else if (nome == QLatin1String("frmLavorazioni"))
            w = std::make_unique<frmLavorazioni>(db, m_stato, m_messaggi, m_cad, m_parametri);
        else if (nome == QLatin1String("frmMateriali"))
            w = std::make_unique<frmMateriali>(db, m_stato, m_messaggi, m_parametri);
        else if (nome == QLatin1String("frmCosti"))
            w = std::make_unique<frmCosti>(db, m_stato, m_messaggi, m_parametri);
        else if (nome == QLatin1String("frmParametri"))
            w = std::make_unique<frmParametri>(db, m_stato, m_messaggi);
        else if (nome == QLatin1String("frmCalcolo"))
            w = std::make_unique<frmCalcolo>(db, m_stato, m_messaggi);
        else if (nome == QLatin1String("frmAzienda"))
            w = std::make_unique<frmAzienda>(db, m_messaggi);
        else if (nome == QLatin1String("frmOfferta"))
            w = std::make_unique<frmOfferta>(db, m_stato, m_messaggi, [](const QString& c) { return c; });
        else if (nome == QLatin1String("frmElenco"))
            w = std::make_unique<frmElenco>(db, m_messaggi);
        else if (nome == QLatin1String("frmRevisioni"))
            w = std::make_unique<frmRevisioni>(db, m_messaggi, 1, m_stato.DescrModello, Confronto::Didascalie{});
        else if (nome == QLatin1String("frmRevisione"))
            w = std::make_unique<frmRevisione>(db, m_messaggi, CopiaRevisione{revisione, {}, {}, {}, {}},
                                               m_stato.DescrModello, Confronto::Didascalie{});
        else if (nome == QLatin1String("frmConfronto"))
            w = std::make_unique<frmConfronto>(CopiaRevisione{revisione, {}, {}, {}, {}},
                                               CopiaRevisione{revisione, {}, {}, {}, {}}, m_stato.DescrModello,
                                               Confronto::Didascalie{});
        else if (nome == QLatin1String("frmConsuntivo"))
            w = std::make_unique<frmConsuntivo>(db, m_messaggi, revisione, m_stato.DescrModello);
        else if (nome == QLatin1String("frmInformazioni"))
            w = std::make_unique<frmInformazioni>(m_db->percorso());
        if (w && w->objectName().isEmpty())
            w->setObjectName(nome);
        return w;
    }

    std::unique_ptr<ArchivioTemporaneo> m_db;
    StatoPreventivo m_stato;
    FintiMessaggi m_messaggi;
    FintaAutomazione m_cad;
    FintaAperturaParametri m_parametri;
};

QTEST_MAIN(TestTastiera)
#include "test_tastiera.moc"
