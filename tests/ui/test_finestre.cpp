// What every window shares, walked over all of them: captions drawn whole and clear of the
// controls beside them, windows opened inside the screen, Enter and Escape.

#include "core/parametri.h"
#include "sheets/calcolocosti.h"
#include "sheets/calcololavorazioni.h"
#include "store/archivio.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/banco.h"
#include "ui/aspetto.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace offertix;

Q_DECLARE_METATYPE(offertix::Finestra)

namespace {

// The sheets a user types into, each with the table its confirm stores.
struct Foglio_ {
    Finestra finestra;
    const char* nome;
};
const Foglio_ Fogli[] = {{Finestra::Lavorazioni, "frmLavorazioni"},
                         {Finestra::Materiali, "frmMateriali"},
                         {Finestra::Costi, "frmCosti"},
                         {Finestra::Parametri, "frmParametri"},
                         {Finestra::Calcolo, "frmCalcolo"}};

// Where a caption's text is drawn, in its parent's coordinates; empty when it does not fit.
QString scrittaFuori(const QLabel* l) {
    const QFontMetrics m(l->font());
    const int a = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect usata = m.boundingRect(l->contentsRect(), a, l->text());
    if (!l->contentsRect().contains(usata))
        return QStringLiteral("«%1» (%2) needs %3x%4 px, has %5x%6")
            .arg(l->text(), l->objectName())
            .arg(usata.width())
            .arg(usata.height())
            .arg(l->contentsRect().width())
            .arg(l->contentsRect().height());
    const QRect scritta = usata.translated(l->pos());
    for (const QWidget* w : l->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool controllo = qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                               qobject_cast<const QComboBox*>(w);
        if (controllo && scritta.intersects(w->geometry()))
            return QStringLiteral("«%1» (%2) runs under %3").arg(l->text(), l->objectName(), w->objectName());
    }
    return {};
}

} // namespace

class TestFinestre : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void didascalieIntere_data();
    void didascalieIntere();
    void dentroLoSchermo_data();
    void dentroLoSchermo();
    void invioSuConferma_data();
    void invioSuConferma();
    void invioSuAcquisisci();
    void invioInUnCampoCalcola_data();
    void invioInUnCampoCalcola();
    void escapeLasciaAperta_data();
    void escapeLasciaAperta();
    void campiGrigiSpiegati_data();
    void campiGrigiSpiegati();
    void tabellaDeiCampiLavorazioni();
    void tabellaDeiCampiCosti();

private:
    void fogli();
    // A model (code 1) current, and the default rates stored unless the sheet is the one
    // that stores them.
    void preparaModello(Finestra finestra);

    std::unique_ptr<ArchivioTemporaneo> m_db;
    std::unique_ptr<QWidget> m_principale; // outlives the window, which may be its child
    std::unique_ptr<Banco> m_banco;
};

void TestFinestre::init() {
    m_db = std::make_unique<ArchivioTemporaneo>();
    m_principale = std::make_unique<QWidget>();
    m_banco = std::make_unique<Banco>(m_db->archivio());
}

void TestFinestre::cleanup() {
    m_banco.reset();
    m_principale.reset();
    m_db.reset();
}

void TestFinestre::fogli() {
    QTest::addColumn<Finestra>("finestra");
    for (const Foglio_& f : Fogli)
        QTest::newRow(f.nome) << f.finestra;
}

void TestFinestre::preparaModello(Finestra finestra) {
    QVERIFY(m_db->archivio().salvaModello({1, QStringLiteral("Stampo coperchio")}).ok());
    m_banco->stato.CodiceModello = 1;
    m_banco->stato.DescrModello = QStringLiteral("Stampo coperchio");
    if (finestra != Finestra::Parametri)
        QVERIFY(m_db->archivio().salvaParametri(Parametri::predefiniti()).ok());
}

void TestFinestre::didascalieIntere_data() {
    QTest::addColumn<Finestra>("finestra");
    QTest::newRow("frmMain") << Finestra::Main;
    for (const Foglio_& f : Fogli)
        QTest::newRow(f.nome) << f.finestra;
}

// Every label of every page, at the place and size it was designed with, in the font at hand.
void TestFinestre::didascalieIntere() {
    QFETCH(Finestra, finestra);
    m_banco->apri(finestra);
    QWidget* w = m_banco->finestra();
    const QList<QTabWidget*> schede = w->findChildren<QTabWidget*>();
    int viste = 0;
    const auto controlla = [&] {
        for (const QLabel* l : w->findChildren<QLabel*>()) {
            if (l->text().isEmpty() || !l->isVisibleTo(w))
                continue;
            ++viste;
            const QString fuori = scrittaFuori(l);
            QVERIFY2(fuori.isEmpty(), qPrintable(fuori));
        }
    };
    controlla();
    for (QTabWidget* s : schede)
        for (int i = 0; i < s->count(); ++i) {
            s->setCurrentIndex(i);
            controlla();
        }
    QVERIFY(viste > 0);
}

void TestFinestre::dentroLoSchermo_data() {
    QTest::addColumn<Finestra>("finestra");
    QTest::addColumn<int>("angolo"); // 0 top left, 1 top right, 2 bottom left, 3 bottom right
    for (const Foglio_& f : Fogli)
        for (int angolo = 0; angolo < 4; ++angolo)
            QTest::addRow("%s, angolo %d", f.nome, angolo) << f.finestra << angolo;
}

// A main window in a corner of the screen: the sheet opens whole on the screen.
void TestFinestre::dentroLoSchermo() {
    QFETCH(Finestra, finestra);
    QFETCH(int, angolo);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize piccola(400, 300);
    QRect posto(area.topLeft(), piccola);
    if (angolo & 1)
        posto.moveRight(area.right());
    if (angolo & 2)
        posto.moveBottom(area.bottom());
    m_principale->setGeometry(posto);
    m_principale->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_principale.get()));
    m_banco->apri(finestra, m_principale.get());
    const QRect aperta = m_banco->finestra()->frameGeometry();
    QVERIFY2(area.contains(aperta), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                   .arg(aperta.x())
                                                   .arg(aperta.y())
                                                   .arg(aperta.width())
                                                   .arg(aperta.height())));
}

void TestFinestre::invioSuConferma_data() {
    fogli();
}

// Enter on the focused "&Conferma" confirms: the row is stored and the sheet closes.
void TestFinestre::invioSuConferma() {
    QFETCH(Finestra, finestra);
    preparaModello(finestra);
    m_banco->apri(finestra);
    QWidget* w = m_banco->finestra();
    auto* conferma = w->findChild<QPushButton*>(QStringLiteral("Command8"));
    QVERIFY(conferma);
    QSignalSpy premuto(conferma, &QPushButton::clicked);
    QPushButton* calcola = w->findChild<QPushButton*>(QStringLiteral("cmdCalcola"));
    std::unique_ptr<QSignalSpy> spiaCalcola;
    if (calcola)
        spiaCalcola = std::make_unique<QSignalSpy>(calcola, &QPushButton::clicked);
    conferma->setFocus();
    QCOMPARE(w->focusWidget(), conferma);
    QTest::keyClick(conferma, Qt::Key_Return);
    QCOMPARE(premuto.count(), 1);
    if (spiaCalcola)
        QCOMPARE(spiaCalcola->count(), 0);
    QVERIFY(!w->isVisible());
    QVERIFY2(m_banco->messaggi.testi().isEmpty(), qPrintable(m_banco->messaggi.testi().join('\n')));
    if (finestra == Finestra::Parametri) {
        const auto riga = m_db->archivio().leggiParametri();
        QVERIFY(riga.ok() && riga->has_value());
    } else {
        const offertix::Foglio tabella = finestra == Finestra::Lavorazioni ? offertix::Foglio::Lavorazioni
                                         : finestra == Finestra::Materiali ? offertix::Foglio::Materiali
                                         : finestra == Finestra::Costi     ? offertix::Foglio::Costi
                                                                           : offertix::Foglio::Totali;
        const auto riga = m_db->archivio().caricaRiga(tabella, 1);
        QVERIFY(riga.ok() && riga->has_value());
    }
}

// Enter on a focused "Acquisisci" reads from the CAD application, not the calculation.
void TestFinestre::invioSuAcquisisci() {
    preparaModello(Finestra::Lavorazioni);
    m_banco->cad.volumeM3 = 0.002; // 2 dm3
    m_banco->apri(Finestra::Lavorazioni);
    QWidget* w = m_banco->finestra();
    auto* acquisisci = w->findChild<QPushButton*>(QStringLiteral("Command7"));
    QVERIFY(acquisisci);
    QSignalSpy premuto(acquisisci, &QPushButton::clicked);
    acquisisci->setFocus();
    QTest::keyClick(acquisisci, Qt::Key_Enter);
    QCOMPARE(premuto.count(), 1);
    QVERIFY(!m_banco->cad.chiamate.isEmpty());
    QCOMPARE(m_banco->campo(QStringLiteral("txt4"))->text(), QStringLiteral("2"));
    QVERIFY(w->isVisible());
}

void TestFinestre::invioInUnCampoCalcola_data() {
    QTest::addColumn<Finestra>("finestra");
    QTest::addColumn<QString>("campo");
    QTest::newRow("frmLavorazioni") << Finestra::Lavorazioni << "txt3";
    QTest::newRow("frmMateriali") << Finestra::Materiali << "txt14";
    QTest::newRow("frmCosti") << Finestra::Costi << "txt1";
}

// Enter in a field presses the default button, "Calcola", and the sheet stays open.
void TestFinestre::invioInUnCampoCalcola() {
    QFETCH(Finestra, finestra);
    QFETCH(QString, campo);
    preparaModello(finestra);
    m_banco->apri(finestra);
    QWidget* w = m_banco->finestra();
    auto* calcola = w->findChild<QPushButton*>(QStringLiteral("cmdCalcola"));
    QVERIFY(calcola && calcola->isDefault());
    QSignalSpy premuto(calcola, &QPushButton::clicked);
    QLineEdit* c = m_banco->campo(campo);
    QVERIFY(c);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Return);
    QCOMPARE(premuto.count(), 1);
    QTest::keyClick(c, Qt::Key_Enter);
    QCOMPARE(premuto.count(), 2);
    QVERIFY(w->isVisible());
}

void TestFinestre::escapeLasciaAperta_data() {
    fogli();
}

// Escape, from a field or from the window, leaves the sheet open with what was typed.
void TestFinestre::escapeLasciaAperta() {
    QFETCH(Finestra, finestra);
    preparaModello(finestra);
    m_banco->apri(finestra);
    QWidget* w = m_banco->finestra();
    QLineEdit* c = m_banco->campo(m_banco->campi().first());
    QVERIFY(c);
    c->setFocus();
    c->selectAll();
    QTest::keyClicks(c, QStringLiteral("123"));
    QTest::keyClick(c, Qt::Key_Escape);
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QCOMPARE(c->text(), QStringLiteral("123"));
    // "&Annulla", where the window has one, still closes it.
    if (auto* annulla = w->findChild<QPushButton*>(QStringLiteral("Command9"))) {
        annulla->click();
        QVERIFY(!w->isVisible());
    }
}

void TestFinestre::campiGrigiSpiegati_data() {
    QTest::addColumn<Finestra>("finestra");
    QTest::newRow("frmLavorazioni") << Finestra::Lavorazioni;
    QTest::newRow("frmMateriali") << Finestra::Materiali;
    QTest::newRow("frmCosti") << Finestra::Costi;
}

// Every grey field, which the user does not type into, says in its tooltip what fills it; the
// roughing volumes say that without a CAD application they are typed by hand.
void TestFinestre::campiGrigiSpiegati() {
    QFETCH(Finestra, finestra);
    m_banco->apri(finestra);
    int grigi = 0;
    for (const QLineEdit* c : m_banco->finestra()->findChildren<QLineEdit*>()) {
        if (c->palette().color(QPalette::Base) != Aspetto::Grigio)
            continue;
        ++grigi;
        QVERIFY2(!c->toolTip().isEmpty(), qPrintable(c->objectName()));
    }
    QVERIFY(grigi > 0);
    if (finestra == Finestra::Lavorazioni)
        for (const char* nome : {"txt6", "txt22"}) {
            const QString suggerimento = m_banco->campo(QString::fromLatin1(nome))->toolTip();
            QVERIFY2(suggerimento.contains(QStringLiteral("«Acquisisci»")), nome);
            QVERIFY2(suggerimento.contains(QStringLiteral("Senza CAD")), nome);
        }
}

// The machining sheet's field table names each of the window's text fields once, and no other.
void TestFinestre::tabellaDeiCampiLavorazioni() {
    QStringList tabella{QString::fromLatin1(Lavorazioni::TotaleStampo.nome)};
    for (const Lavorazioni::CampiMezzo* m : {&Lavorazioni::Matrice, &Lavorazioni::Punzone})
        for (const Lavorazioni::Campo* c :
             {&m->fresato, &m->tornito, &m->profondita, &m->grezzo, &m->lavorato, &m->calcolato,
              &m->costoSgrossatura, &m->supRilavorare, &m->superficie, &m->costoFinitura, &m->grezzoForatura,
              &m->lavoratoForatura, &m->volForatura, &m->costoForatura, &m->tempo, &m->costoErosione, &m->totale})
            tabella << QString::fromLatin1(c->nome);
    tabella.sort();
    m_banco->apri(Finestra::Lavorazioni);
    QStringList finestra = m_banco->campi();
    finestra.sort();
    QCOMPARE(tabella.size(), 35);
    QCOMPARE(tabella, finestra);
}

// The additional-costs table: each field once, with the caption beside it in the window.
void TestFinestre::tabellaDeiCampiCosti() {
    m_banco->apri(Finestra::Costi);
    QStringList tabella;
    for (const Costi::Campo* c : Costi::TuttiICampi) {
        tabella << QString::fromLatin1(c->nome);
        QLineEdit* campo = m_banco->campo(tabella.last());
        QVERIFY2(campo, c->nome);
        bool accanto = false;
        for (const QLabel* l : campo->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            accanto = accanto || (l->text() == QString::fromUtf8(c->didascalia) && l->y() == campo->y() &&
                                  l->geometry().right() < campo->geometry().right());
        QVERIFY2(accanto, c->didascalia);
    }
    QCOMPARE(tabella, m_banco->campi());
}

QTEST_MAIN(TestFinestre)
#include "test_finestre.moc"
