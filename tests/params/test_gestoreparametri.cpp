// The one parameter sheet of the program: opened modeless from the main window, modally from a
// calculator (which gets control back, to recalculate, once the sheet has closed), never two at
// once, and gone with the gestore.

#include "core/statopreventivo.h"
#include "params/frmparametri.h"
#include "params/gestoreparametri.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace offertix;

namespace {

QLineEdit* campo(QWidget& f, int n) {
    return f.findChild<QLineEdit*>(QStringLiteral("txt%1").arg(n));
}
void premi(QWidget& f, const char* nome) {
    f.findChild<QPushButton*>(QLatin1String(nome))->click();
}

// Parameter sheets on screen.
int fogliAperti() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmParametri*>(w) && w->isVisible())
            ++n;
    return n;
}

// A stored row with pN = primo + N - 1.
void salvaSerie(Archivio& archivio, double primo) {
    RigaParametri riga;
    for (int i = 0; i < NumeroParametri; ++i)
        riga.p[size_t(i)] = primo + i;
    QVERIFY(archivio.salvaParametri(riga).ok());
}

std::optional<double> parametro(const Archivio& archivio, int n) {
    const auto riga = archivio.leggiParametri();
    if (!riga.ok() || !riga->has_value())
        return std::nullopt;
    return (**riga).p[size_t(n - 1)];
}

// Runs `azione` on the parameter sheet once it is up as the modal window, from inside its
// event loop. Should it never get there, the modal window that is up (else the sheet) is closed,
// so that the test ends and fails on what `azione` would have recorded.
void quandoModale(QObject* contesto, std::function<frmParametri*()> foglio,
                  std::function<void(frmParametri&)> azione) {
    auto* timer = new QTimer(contesto);
    auto tentativi = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        frmParametri* f = foglio();
        if (f && f->isVisible() && QApplication::activeModalWidget() == f) {
            timer->stop();
            azione(*f);
            return;
        }
        if (++*tentativi > 1000) {
            timer->stop();
            if (QWidget* modale = QApplication::activeModalWidget())
                modale->close();
            else if (f)
                f->close();
        }
    });
    timer->start(5);
}

enum class Chiusura { Conferma, Annulla, Titolo };

void chiudi(frmParametri& f, Chiusura come) {
    switch (come) {
    case Chiusura::Conferma:
        premi(f, "Command8");
        break;
    case Chiusura::Annulla:
        premi(f, "Command9");
        break;
    case Chiusura::Titolo:
        f.close();
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Chiusura)

class TestGestoreParametri : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void cleanup() { QTRY_COMPARE(fogliAperti(), 0); }

    void nonModaleUnoSolo();
    void modaleTornaDopoLaChiusura_data();
    void modaleTornaDopoLaChiusura();
    void calcolatoreConFoglioAperto_data();
    void calcolatoreConFoglioAperto();
    void secondoCalcolatoreAspetta();
    void distruzioneSenzaChiusura_data();
    void distruzioneSenzaChiusura();
    void letturaFallitaNonApre();
};

void TestGestoreParametri::nonModaleUnoSolo() {
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    GestoreParametri g(db.archivio(), stato, messaggi);
    QWidget principale;
    QCOMPARE(g.aperto(), nullptr);

    g.apriNonModale(&principale);
    const QPointer<frmParametri> primo = g.aperto();
    QVERIFY(primo);
    QVERIFY(primo->isVisible());
    QVERIFY(!primo->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(campo(*primo, 4)->text(), QStringLiteral("14"));
    campo(*primo, 4)->setText(QStringLiteral("99"));

    // Asked again: the same sheet, with what was typed in it.
    g.apriNonModale(&principale);
    QCOMPARE(g.aperto(), primo.data());
    QCOMPARE(fogliAperti(), 1);
    QCOMPARE(campo(*primo, 4)->text(), QStringLiteral("99"));

    premi(*primo, "Command9");
    QCOMPARE(g.aperto(), nullptr);
    QTRY_VERIFY(primo.isNull()); // deleted once closed
    QCOMPARE(db.righe("Parametri"), 0);

    // A new opening loads afresh: the unconfirmed text is gone.
    g.apriNonModale(&principale);
    QVERIFY(g.aperto());
    QVERIFY(g.aperto() != primo.data());
    QCOMPARE(campo(*g.aperto(), 4)->text(), QStringLiteral("14"));
    premi(*g.aperto(), "Command8");
    QCOMPARE(g.aperto(), nullptr);
    QCOMPARE(parametro(db.archivio(), 4), std::optional(14.0));
}

void TestGestoreParametri::modaleTornaDopoLaChiusura_data() {
    QTest::addColumn<Chiusura>("come");
    QTest::addColumn<double>("atteso"); // p21 as the caller reads it once control is back
    QTest::newRow("conferma") << Chiusura::Conferma << 40.0;
    QTest::newRow("annulla") << Chiusura::Annulla << 21.0;
    QTest::newRow("chiusura") << Chiusura::Titolo << 21.0;
}

void TestGestoreParametri::modaleTornaDopoLaChiusura() {
    QFETCH(Chiusura, come);
    QFETCH(double, atteso);
    ArchivioTemporaneo db;
    salvaSerie(db.archivio(), 1);
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    GestoreParametri g(db.archivio(), stato, messaggi);
    QWidget calcolatore;
    calcolatore.show();

    QObject contesto;
    bool eseguita = false;
    QString caricato;
    QPointer<frmParametri> visto;
    quandoModale(
        &contesto, [&] { return g.aperto(); },
        [&](frmParametri& f) {
            eseguita = true;
            visto = &f;
            caricato = campo(f, 21)->text();
            campo(f, 21)->setText(QStringLiteral("40"));
            chiudi(f, come);
        });
    AperturaParametri& apertura = g;
    apertura.apriModale(&calcolatore);

    // Control is back with the caller: the sheet has closed, and what the caller recalculates
    // with is what the sheet left in the file.
    QVERIFY(eseguita);
    QCOMPARE(caricato, QStringLiteral("21"));
    QCOMPARE(g.aperto(), nullptr);
    QVERIFY(visto.isNull());
    QCOMPARE(fogliAperti(), 0);
    QCOMPARE(parametro(db.archivio(), 21), std::optional(atteso));
    QCOMPARE(db.righe("Parametri"), 1);
}

void TestGestoreParametri::calcolatoreConFoglioAperto_data() {
    QTest::addColumn<Chiusura>("come");
    QTest::addColumn<double>("atteso"); // p4 once control is back
    QTest::newRow("conferma") << Chiusura::Conferma << 99.0;
    QTest::newRow("annulla") << Chiusura::Annulla << 4.0;
}

void TestGestoreParametri::calcolatoreConFoglioAperto() {
    QFETCH(Chiusura, come);
    QFETCH(double, atteso);
    ArchivioTemporaneo db;
    salvaSerie(db.archivio(), 1);
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    GestoreParametri g(db.archivio(), stato, messaggi);
    QWidget principale, calcolatore;
    calcolatore.show();

    g.apriNonModale(&principale);
    const QPointer<frmParametri> aperto = g.aperto();
    QVERIFY(aperto);
    campo(*aperto, 4)->setText(QStringLiteral("99"));

    QObject contesto;
    bool stesso = false;
    int quanti = 0;
    QString testo;
    quandoModale(
        &contesto, [&] { return g.aperto(); },
        [&](frmParametri& f) {
            stesso = &f == aperto.data();
            quanti = fogliAperti();
            testo = campo(f, 4)->text();
            chiudi(f, come);
        });
    g.apriModale(&calcolatore);

    QVERIFY(stesso);
    QCOMPARE(quanti, 1);
    QCOMPARE(testo, QStringLiteral("99"));
    QCOMPARE(g.aperto(), nullptr);
    QVERIFY(aperto.isNull());
    QCOMPARE(parametro(db.archivio(), 4), std::optional(atteso));
}

void TestGestoreParametri::secondoCalcolatoreAspetta() {
    // While the sheet is up modally for one caller, a second request waits for that sheet.
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    GestoreParametri g(db.archivio(), stato, messaggi);
    QWidget primo, secondo;

    QObject contesto;
    bool secondoTornato = false, stesso = false;
    int quanti = 0;
    quandoModale(
        &contesto, [&] { return g.aperto(); },
        [&](frmParametri& f) {
            QObject interno;
            quandoModale(
                &interno, [&] { return g.aperto(); },
                [&](frmParametri& f2) {
                    stesso = &f2 == &f;
                    quanti = fogliAperti();
                    campo(f2, 21)->setText(QStringLiteral("45"));
                    premi(f2, "Command8");
                });
            g.apriModale(&secondo);
            secondoTornato = !f.isVisible();
        });
    g.apriModale(&primo);

    QVERIFY(secondoTornato);
    QVERIFY(stesso);
    QCOMPARE(quanti, 1);
    QCOMPARE(g.aperto(), nullptr);
    QCOMPARE(parametro(db.archivio(), 21), std::optional(45.0));
}

void TestGestoreParametri::distruzioneSenzaChiusura_data() {
    QTest::addColumn<bool>("modale");
    QTest::newRow("non modale") << false;
    QTest::newRow("modale") << true;
}

void TestGestoreParametri::distruzioneSenzaChiusura() {
    QFETCH(bool, modale);
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    auto g = std::make_unique<GestoreParametri>(db.archivio(), stato, messaggi);
    QPointer<frmParametri> foglio;
    if (modale) {
        QWidget calcolatore;
        QObject contesto;
        bool eseguita = false;
        quandoModale(
            &contesto, [&] { return g ? g->aperto() : nullptr; },
            [&](frmParametri& f) {
                eseguita = true;
                foglio = &f;
                campo(f, 4)->setText(QStringLiteral("99"));
                g.reset(); // the program ends while the sheet is up
            });
        g->apriModale(&calcolatore);
        QVERIFY(eseguita);
        QVERIFY(!g);
    } else {
        g->apriNonModale(nullptr);
        foglio = g->aperto();
        QVERIFY(foglio);
        campo(*foglio, 4)->setText(QStringLiteral("99"));
        g.reset();
    }
    QVERIFY(foglio.isNull());
    QCOMPARE(db.righe("Parametri"), 0);
    QVERIFY(messaggi.testi().isEmpty());
}

void TestGestoreParametri::letturaFallitaNonApre() {
    OFFERTIX_SOLO_FILE(); // the failure is made in the file itself
    // A sheet that could not read the row is not shown: a confirm would overwrite rates it
    // never saw.
    ArchivioTemporaneo db;
    db.sql("DROP TABLE Parametri");
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    GestoreParametri g(db.archivio(), stato, messaggi);
    QWidget principale, calcolatore;

    g.apriNonModale(&principale);
    QCOMPARE(g.aperto(), nullptr);
    QCOMPARE(fogliAperti(), 0);

    QObject contesto;
    bool apertaComunque = false;
    quandoModale(
        &contesto, [&] { return g.aperto(); },
        [&](frmParametri& f) {
            apertaComunque = true;
            premi(f, "Command9");
        });
    g.apriModale(&calcolatore);
    QVERIFY(!apertaComunque);
    QCOMPARE(g.aperto(), nullptr);

    const QStringList testi = messaggi.testi();
    QCOMPARE(testi.size(), 2);
    for (const QString& t : testi)
        QVERIFY2(t.startsWith(QStringLiteral("Impossibile leggere i parametri: ")), qPrintable(t));
}

QTEST_MAIN(TestGestoreParametri)
#include "test_gestoreparametri.moc"
