// The questions of the program: the real box's buttons, which one Return presses and which one
// Escape does, for an ordinary question and for one whose "Sì" would overwrite, delete or
// discard; the fake's record of the default each question asked for; and the question a sheet
// asks before it overwrites a row that another program changed since it was loaded.

#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"
#include "ui/messaggiqt.h"
#include "ui/rigaaperta.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace offertix;

Q_DECLARE_METATYPE(Messaggi::Predefinito)

namespace {

struct Visto {
    QString titolo, testo, predefinito, fuga;
    QStringList pulsanti;
};

// Runs the question while a timer looks at the box it opens and then types the key on it.
bool rispondiConTasto(const std::function<bool()>& domanda, Qt::Key tasto, Visto& visto) {
    bool trovato = false;
    std::function<void()> guarda;
    guarda = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, guarda);
            return;
        }
        trovato = true;
        visto.titolo = box->windowTitle();
        visto.testo = box->text();
        for (QAbstractButton* b : box->buttons())
            visto.pulsanti << b->text();
        visto.predefinito = box->defaultButton() ? box->defaultButton()->text() : QString();
        visto.fuga = box->escapeButton() ? box->escapeButton()->text() : QString();
        QTest::keyClick(box, tasto);
    };
    QTimer::singleShot(0, guarda);
    const bool risposta = domanda();
    if (!trovato)
        qWarning("nessuna finestra di domanda");
    return risposta;
}

} // namespace

class TestMessaggi : public QObject {
    Q_OBJECT

private slots:
    void boxVera_data();
    void boxVera();
    void fintaRegistraIlPredefinito();
    void sovrascrivereChiedeConNo();
};

void TestMessaggi::boxVera_data() {
    QTest::addColumn<bool>("prudente"); // chiediPrimaDiPerdere instead of chiedi
    QTest::addColumn<int>("tasto");
    QTest::addColumn<QString>("predefinito");
    QTest::addColumn<bool>("risposta");
    QTest::newRow("domanda, Invio") << false << int(Qt::Key_Return) << "Sì" << true;
    QTest::newRow("domanda, Esc") << false << int(Qt::Key_Escape) << "Sì" << false;
    // Return typed ahead must not overwrite or delete.
    QTest::newRow("prima di perdere, Invio") << true << int(Qt::Key_Return) << "No" << false;
    QTest::newRow("prima di perdere, Enter") << true << int(Qt::Key_Enter) << "No" << false;
    QTest::newRow("prima di perdere, Esc") << true << int(Qt::Key_Escape) << "No" << false;
}

void TestMessaggi::boxVera() {
    QFETCH(bool, prudente);
    QFETCH(int, tasto);
    QFETCH(QString, predefinito);
    QFETCH(bool, risposta);
    MessaggiQt messaggi;
    const QString testo = QStringLiteral("Vuoi eliminare il modello selezionato e tutti i dati associati ?");
    Visto visto;
    const bool detto = rispondiConTasto(
        [&] { return prudente ? messaggi.chiediPrimaDiPerdere(testo) : messaggi.chiedi(testo); },
        Qt::Key(tasto), visto);
    QCOMPARE(visto.titolo, QStringLiteral("Offertix"));
    QCOMPARE(visto.testo, testo);
    QCOMPARE(visto.pulsanti, (QStringList{QStringLiteral("Sì"), QStringLiteral("No")}));
    QCOMPARE(visto.predefinito, predefinito);
    QCOMPARE(visto.fuga, QStringLiteral("No"));
    QCOMPARE(detto, risposta);
}

void TestMessaggi::fintaRegistraIlPredefinito() {
    FintiMessaggi finti;
    finti.rispondi(true);
    finti.rispondi(false);
    Messaggi& m = finti;
    QVERIFY(m.chiedi(QStringLiteral("uno ?")));
    QVERIFY(!m.chiediPrimaDiPerdere(QStringLiteral("due ?")));
    using P = Messaggi::Predefinito;
    QCOMPARE(finti.domande(),
             (QList<QPair<QString, P>>{{QStringLiteral("uno ?"), P::Si}, {QStringLiteral("due ?"), P::No}}));
    QCOMPARE(finti.prendi(), (QStringList{QStringLiteral("uno ?"), QStringLiteral("due ?")}));
    QVERIFY(finti.domande().isEmpty());
}

void TestMessaggi::sovrascrivereChiedeConNo() {
    ArchivioTemporaneo db;
    Archivio& a = db.archivio();
    QVERIFY(a.salvaModello({7, QStringLiteral("Vaschetta")}).ok());
    QVERIFY(a.salvaRiga(Foglio::Costi, 7, {{QStringLiteral("v1"), 10.0}}).ok());
    FintiMessaggi finti;
    RigaAperta riga(a, finti);
    QVERIFY(riga.carica(Foglio::Costi, 7).ok());
    // Another program changes the row while the sheet is open.
    QVERIFY(a.salvaRiga(Foglio::Costi, 7, {{QStringLiteral("v1"), 20.0}}).ok());
    finti.rispondi(false);
    const auto esito = riga.salva(Foglio::Costi, 7, {{QStringLiteral("v1"), 30.0}});
    QVERIFY(esito.ok());
    QVERIFY(!*esito);
    QCOMPARE(finti.domande().size(), 1);
    QVERIFY(finti.domande().first().first.endsWith(QLatin1String("Sovrascrivere ?")));
    QCOMPARE(finti.domande().first().second, Messaggi::Predefinito::No);
    const auto ora = a.caricaRiga(Foglio::Costi, 7);
    QVERIFY(ora && ora->has_value());
    QCOMPARE((*ora)->value(QStringLiteral("v1")), std::optional<double>(20.0));
}

QTEST_MAIN(TestMessaggi)
#include "test_messaggi.moc"
