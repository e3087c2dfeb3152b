// Two estimators on one register, each in a program of their own on the same file, doing what
// estimators do: both press "&Nuovo" and then "&Salva"; one deletes a model while the other
// has a sheet of it open; both edit the same sheet. Nothing either of them stored is lost
// without a word, and no sheet row outlives its model. And the models one of them adds or
// deletes reach the other's main window.

#include "app/frmmain.h"
#include "core/parametri.h"
#include "core/statopreventivo.h"
#include "store/archivio.h"
#include "tests/reliability/verifiche.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace offertix;

namespace {

// One program of the two, driven line by line (see utente.cpp).
class Utente {
public:
    explicit Utente(const QString& percorso) {
        m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_processo.start(QStringLiteral(OFFERTIX_UTENTE),
                         Verifiche::suServer(percorso) ? QStringList{QStringLiteral("--server"), percorso}
                                                       : QStringList{percorso});
        attendi("pronto");
    }
    ~Utente() {
        if (m_processo.state() == QProcess::Running) {
            m_processo.write("esci\n");
            if (!m_processo.waitForFinished(10000))
                m_processo.kill();
        }
    }
    // What the boxes said (the "M " lines) and the other answers, for one command.
    QStringList fai(const QString& comando, int attesaMs = 30000) {
        m_processo.write(comando.toUtf8() + '\n');
        m_processo.waitForBytesWritten();
        return attendi("fine", attesaMs);
    }
    QStringList messaggi(const QString& comando) {
        QStringList m;
        for (const QString& r : fai(comando))
            if (r.startsWith(QLatin1String("M ")))
                m << r.mid(2);
        return m;
    }
    QString risposta(const QString& comando) {
        const QStringList r = fai(comando);
        return r.isEmpty() ? QString() : r.last().mid(2);
    }
    // Written through at once: QProcess would otherwise hold the line until it is waited on.
    void scrivi(const QString& comando) {
        m_processo.write(comando.toUtf8() + "\n");
        m_processo.waitForBytesWritten();
    }
    QStringList attendi(const QByteArray& fine, int attesaMs = 30000) {
        QElapsedTimer tempo;
        tempo.start();
        for (;;) {
            const qsizetype a = m_letto.indexOf(fine + '\n');
            if (a >= 0 && (a == 0 || m_letto.at(a - 1) == '\n')) {
                const QByteArray prima = m_letto.left(a);
                m_letto.remove(0, a + fine.size() + 1);
                QStringList righe = QString::fromUtf8(prima).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                return righe;
            }
            if (tempo.elapsed() > attesaMs || m_processo.state() != QProcess::Running) {
                qWarning("utente: nessun «%s» in: %s", fine.constData(), m_letto.constData());
                return {QStringLiteral("E scaduto")};
            }
            m_processo.waitForReadyRead(100);
            m_letto += m_processo.readAllStandardOutput();
        }
    }

private:
    QProcess m_processo;
    QByteArray m_letto;
};

struct Fogli {
    QString finestra;
    QString tabella; // empty for the parameter row
};

int contaRighe(const QString& percorso, const QString& tabella) {
    return int(Verifiche::righe(percorso, tabella, true).size());
}

// The entries of one of the main window's lists, in their order.
QStringList voci(QComboBox* casella) {
    QStringList v;
    for (int i = 0; i < casella->count(); ++i)
        v << casella->itemText(i);
    return v;
}

// The window left for another and then active again, as when the estimator comes back to it.
void riattiva(QWidget* finestra) {
    QEvent lasciata(QEvent::WindowDeactivate), attiva(QEvent::WindowActivate);
    QApplication::sendEvent(finestra, &lasciata);
    QApplication::sendEvent(finestra, &attiva);
}

} // namespace

class TestDueUtenti : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { OFFERTIX_RICHIEDI_SERVER(); }
    void init();
    void stessoCodiceNuovo();
    void centinaiaDiNuovi();
    void modelloEliminatoSottoIlFoglio_data();
    void modelloEliminatoSottoIlFoglio();
    void rigaCambiataDaAltri_data();
    void rigaCambiataDaAltri();
    void elencoDaUnAltroProgramma();

private:
    // A file, or a schema of its own on the server when the run is for the server.
    std::unique_ptr<ArchivioTemporaneo> m_registro;
    QString m_percorso;
};

void TestDueUtenti::init() {
    m_registro.reset();
    m_registro = std::make_unique<ArchivioTemporaneo>();
    m_percorso = m_registro->percorso();
    // The rates every calculation needs, as a first confirm of the parameter sheet leaves them.
    QVERIFY(m_registro->archivio().salvaParametri(Parametri::predefiniti()).ok());
}

void TestDueUtenti::stessoCodiceNuovo() {
    Utente a(m_percorso), b(m_percorso);
    a.fai(QStringLiteral("P apri frmMain"));
    b.fai(QStringLiteral("P apri frmMain"));
    a.fai(QStringLiteral("P premi cmdNuovo"));
    b.fai(QStringLiteral("P premi cmdNuovo"));
    QCOMPARE(a.risposta(QStringLiteral("P testo cboCodice")), QStringLiteral("1"));
    QCOMPARE(b.risposta(QStringLiteral("P testo cboCodice")), QStringLiteral("1"));
    a.fai(QStringLiteral("P scrivi cboDescr Modello di A"));
    QCOMPARE(a.messaggi(QStringLiteral("P premi cmdSalva")), QStringList{"Nuovo modello aggiunto !"});
    b.fai(QStringLiteral("P scrivi cboDescr Modello di B"));
    QCOMPARE(b.messaggi(QStringLiteral("P premi cmdSalva")),
             QStringList{"Il codice 1 è stato appena usato da un altro utente: proposto il codice 2 !"});
    // Nothing stored, the description kept, the next free code proposed.
    QCOMPARE(Verifiche::righe(m_percorso, QStringLiteral("Modello"), true),
             (QList<QVariantList>{{1, QStringLiteral("Modello di A")}}));
    QCOMPARE(b.risposta(QStringLiteral("P testo cboCodice")), QStringLiteral("2"));
    QCOMPARE(b.risposta(QStringLiteral("P testo cboDescr")), QStringLiteral("Modello di B"));
    QCOMPARE(b.messaggi(QStringLiteral("P premi cmdSalva")), QStringList{"Nuovo modello aggiunto !"});
    // A code typed over an existing one still renames that model.
    a.fai(QStringLiteral("P scrivi cboCodice 2"));
    a.fai(QStringLiteral("P scrivi cboDescr Rinominato da A"));
    QCOMPARE(a.messaggi(QStringLiteral("P premi cmdSalva")),
             QStringList{"Descrizione del modello aggiornata !"});
    QCOMPARE(
        Verifiche::righe(m_percorso, QStringLiteral("Modello"), true),
        (QList<QVariantList>{{1, QStringLiteral("Modello di A")}, {2, QStringLiteral("Rinominato da A")}}));
}

// What two estimators do all day, at once: "&Nuovo", a description, "&Salva".
void TestDueUtenti::centinaiaDiNuovi() {
    constexpr int Giri = 300;
    Utente a(m_percorso), b(m_percorso);
    a.fai(QStringLiteral("P apri frmMain"));
    b.fai(QStringLiteral("P apri frmMain"));
    a.scrivi(QStringLiteral("P nuovi %1 A").arg(Giri));
    b.scrivi(QStringLiteral("P nuovi %1 B").arg(Giri));
    const QStringList ra = a.attendi("fine", 240000), rb = b.attendi("fine", 240000);
    QCOMPARE(ra.size(), 1);
    QCOMPARE(rb.size(), 1);
    const QStringList na = ra[0].split(QLatin1Char(' ')), nb = rb[0].split(QLatin1Char(' '));
    QCOMPARE(na.value(1).toInt(), Giri);
    QCOMPARE(nb.value(1).toInt(), Giri);
    const auto righe = Verifiche::righe(m_percorso, QStringLiteral("Modello"), true);
    QSet<QString> descrizioni;
    QSet<int> codici;
    for (const QVariantList& r : righe) {
        codici.insert(r[0].toInt());
        descrizioni.insert(r[1].toString());
    }
    QCOMPARE(int(righe.size()), 2 * Giri);
    QCOMPARE(int(codici.size()), 2 * Giri);
    QCOMPARE(int(descrizioni.size()), 2 * Giri);
    Verifiche::cifre(
        ArchivioTemporaneo::suServer() ? QStringLiteral("due utenti sul server")
                                       : QStringLiteral("due utenti"),
        QStringLiteral("%1 modelli salvati da due programmi con \"&Nuovo\" e \"&Salva\", %2 persi; "
                       "%3 codici trovati già presi e riproposti")
            .arg(2 * Giri)
            .arg(2 * Giri - int(descrizioni.size()))
            .arg(na.value(2).toInt() + nb.value(2).toInt()));
}

void TestDueUtenti::modelloEliminatoSottoIlFoglio_data() {
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QString>("tabella");
    for (const auto& [f, t] : QList<std::pair<QString, QString>>{{"frmLavorazioni", "Lavorazioni"},
                                                                 {"frmMateriali", "Materiali"},
                                                                 {"frmCosti", "Costi"},
                                                                 {"frmCalcolo", "Totali"},
                                                                 {"frmParametri", QString()}})
        QTest::newRow(qPrintable(f)) << f << t;
}

// A deletes model 1 while B has a sheet of it open: B's confirm stores nothing, says why and
// keeps the window with its texts; the next new model, which takes code 1 again, starts clean.
void TestDueUtenti::modelloEliminatoSottoIlFoglio() {
    QFETCH(QString, finestra);
    QFETCH(QString, tabella);
    QVERIFY(m_registro->archivio().salvaModello({1, QStringLiteral("Stampo")}).ok());
    Utente a(m_percorso), b(m_percorso);
    b.fai(QStringLiteral("F corrente 1"));
    QVERIFY(b.messaggi(QStringLiteral("F apri ") + finestra).isEmpty());
    a.fai(QStringLiteral("P apri frmMain"));
    a.fai(QStringLiteral("P scrivi cboCodice 1"));
    a.fai(QStringLiteral("P rispondi si"));
    QCOMPARE(a.messaggi(QStringLiteral("P premi cmdElimina")),
             QStringList{"Vuoi eliminare il modello selezionato e tutti i dati associati ?"});
    const QString campo = finestra == QLatin1String("frmParametri") ? QStringLiteral("txt3")
                          : finestra == QLatin1String("frmCalcolo") ? QStringLiteral("txt1")
                                                                    : QStringLiteral("txt1");
    b.fai(QStringLiteral("F scrivi %1 7").arg(campo));
    QCOMPARE(
        b.messaggi(QStringLiteral("F conferma")),
        QStringList{"Il modello 1 è stato eliminato da un altro utente: i dati non sono stati salvati !"});
    QCOMPARE(b.risposta(QStringLiteral("F visibile")), QStringLiteral("1"));
    QCOMPARE(b.risposta(QStringLiteral("F testo ") + campo), QStringLiteral("7"));
    if (tabella.isEmpty()) // the parameter row stays as it was
        QCOMPARE(Verifiche::righe(m_percorso, QStringLiteral("Parametri"), true).value(0).value(3).toDouble(),
                 Parametri::predefiniti().p[2].value_or(-1));
    else
        QCOMPARE(contaRighe(m_percorso, tabella), 0);
}

void TestDueUtenti::rigaCambiataDaAltri_data() {
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("colonna"); // of the field's value in the table's rows
    QTest::newRow("frmCosti") << "frmCosti"
                              << "Costi"
                              << "txt1" << 1;
    QTest::newRow("frmCalcolo") << "frmCalcolo"
                                << "Totali"
                                << "txt1" << 1;
    QTest::newRow("frmParametri") << "frmParametri"
                                  << "Parametri"
                                  << "txt1" << 1;
    QTest::newRow("frmLavorazioni") << "frmLavorazioni"
                                    << "Lavorazioni"
                                    << "txt1" << 1;
    QTest::newRow("frmMateriali") << "frmMateriali"
                                  << "Materiali"
                                  << "txt14" << 14;
}

// Both have the same sheet open; B confirms first. A's confirm asks before it overwrites B's
// row: "No" keeps A's window and texts and B's row, "Sì" stores A's.
void TestDueUtenti::rigaCambiataDaAltri() {
    QFETCH(QString, finestra);
    QFETCH(QString, tabella);
    QFETCH(QString, campo);
    QFETCH(int, colonna);
    QVERIFY(m_registro->archivio().salvaModello({1, QStringLiteral("Stampo")}).ok());
    Utente a(m_percorso), b(m_percorso);
    for (Utente* u : {&a, &b}) {
        u->fai(QStringLiteral("F corrente 1"));
        u->fai(QStringLiteral("F apri ") + finestra);
    }
    b.fai(QStringLiteral("F scrivi %1 11").arg(campo));
    const QStringList diB = b.messaggi(QStringLiteral("F conferma"));
    QVERIFY2(diB.isEmpty(), qPrintable(diB.join('|')));
    const auto valore = [&] {
        const auto righe = Verifiche::righe(m_percorso, tabella, true);
        return righe.size() == 1 ? righe[0].value(colonna).toDouble() : -1.0;
    };
    QCOMPARE(valore(), 11.0);

    const QString domanda =
        QStringLiteral("Il foglio è stato modificato da un altro utente dopo l'apertura. Sovrascrivere ?");
    a.fai(QStringLiteral("F scrivi %1 22").arg(campo));
    a.fai(QStringLiteral("F rispondi no"));
    QCOMPARE(a.messaggi(QStringLiteral("F conferma")), QStringList{domanda});
    QCOMPARE(a.risposta(QStringLiteral("F visibile")), QStringLiteral("1"));
    QCOMPARE(a.risposta(QStringLiteral("F testo ") + campo), QStringLiteral("22"));
    QCOMPARE(valore(), 11.0);

    a.fai(QStringLiteral("F rispondi si"));
    QCOMPARE(a.messaggi(QStringLiteral("F conferma")), QStringList{domanda});
    QCOMPARE(valore(), 22.0);
    QCOMPARE(a.risposta(QStringLiteral("F visibile")), QStringLiteral("0"));

    // A sheet that nobody else changed stores without a question.
    b.fai(QStringLiteral("F apri ") + finestra);
    b.fai(QStringLiteral("F scrivi %1 33").arg(campo));
    QVERIFY(b.messaggi(QStringLiteral("F conferma")).isEmpty());
    QCOMPARE(valore(), 33.0);
}

// This test's own main window beside another program on the register: the models the other one
// adds and deletes appear in both lists when the window is active again, and on F5, in table
// order; the current model and what is typed in the boxes stay.
void TestDueUtenti::elencoDaUnAltroProgramma() {
    QVERIFY(m_registro->archivio().salvaModello({1, QStringLiteral("Primo")}).ok());
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    frmMain principale(m_registro->archivio(), stato, messaggi);
    principale.show();
    auto* codici = principale.findChild<QComboBox*>(QStringLiteral("cboCodice"));
    auto* descrizioni = principale.findChild<QComboBox*>(QStringLiteral("cboDescr"));
    codici->setCurrentIndex(0);
    emit codici->activated(0);
    QCOMPARE(stato.CodiceModello, 1);
    descrizioni->setEditText(QStringLiteral("Primo, da rinominare"));
    QSignalSpy letture(codici->model(), &QAbstractItemModel::modelReset);

    Utente altro(m_percorso);
    altro.fai(QStringLiteral("P apri frmMain"));
    QCOMPARE(altro.risposta(QStringLiteral("P nuovi 3 Altro")), QStringLiteral("3 0"));
    altro.fai(QStringLiteral("P scrivi cboCodice 3"));
    altro.fai(QStringLiteral("P rispondi si"));
    QCOMPARE(altro.messaggi(QStringLiteral("P premi cmdElimina")),
             QStringList{"Vuoi eliminare il modello selezionato e tutti i dati associati ?"});
    QCOMPARE(voci(codici), QStringList{"1"});

    riattiva(&principale);
    QCOMPARE(voci(codici), (QStringList{"1", "2", "4"}));
    QCOMPARE(voci(descrizioni), (QStringList{"Primo", "Altro 0", "Altro 2"}));
    QCOMPARE(codici->currentText(), QStringLiteral("1"));
    QCOMPARE(descrizioni->currentText(), QStringLiteral("Primo, da rinominare"));
    QCOMPARE(stato.CodiceModello, 1);
    QCOMPARE(int(letture.size()), 1);

    if (!ArchivioTemporaneo::suServer()) {
        // The file tells that nobody wrote since: coming back reads nothing.
        riattiva(&principale);
        QCOMPARE(int(letture.size()), 1);
    }

    // F5 in the window that stayed active meanwhile.
    principale.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&principale));
    QCOMPARE(altro.risposta(QStringLiteral("P nuovi 1 Ancora")), QStringLiteral("1 0"));
    QCoreApplication::processEvents();
    QCOMPARE(voci(descrizioni), (QStringList{"Primo", "Altro 0", "Altro 2"}));
    QTest::keyClick(codici, Qt::Key_F5);
    QCOMPARE(voci(descrizioni), (QStringList{"Primo", "Altro 0", "Altro 2", "Ancora 0"}));
    QCOMPARE(descrizioni->currentText(), QStringLiteral("Primo, da rinominare"));
    const auto* f5 = principale.findChild<QAction*>(QStringLiteral("RileggiElenco"));
    QVERIFY(f5);
    QCOMPARE(f5->shortcut(), QKeySequence(Qt::Key_F5));
}

QTEST_MAIN(TestDueUtenti)
#include "test_dueutenti.moc"
