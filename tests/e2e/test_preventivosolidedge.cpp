// The whole quote of one model on Windows, through the real windows and the real Solid Edge
// adapter (late-bound COM) against the stand-in Solid Edge (tests/cad/solidedge/serverfinto),
// a process of its own registered in the running object table: the machining sheet's
// "Acquisisci" buttons read the box of 100 x 200 x 100 mm as 2 dm3 and 6 dm2 (60 % of its
// 10 dm2), in every shape of the object model the chain handles; then the materials, the
// additional costs, the summary stored, and the quote written as a PDF and read back. Under
// wine the reader is Debian's pdftotext, a Linux program that wine starts as it is: the PDF is
// written in the build folder (on wine's drive Z:, the Linux root), so one path names it on
// both sides, and pdftotext writes its text to a file (no pipe reaches back from it).

#include "app/frmmain.h"
#include "cad/automazionesolidedge.h"
#include "core/numeri.h"
#include "core/parametri.h"
#include "core/statopreventivo.h"
#include "quote/documentoofferta.h"
#include "quote/frmofferta.h"
#include "sheets/frmcosti.h"
#include "sheets/frmlavorazioni.h"
#include "sheets/frmmateriali.h"
#include "store/archivio.h"
#include "summary/frmcalcolo.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintaaperturaparametri.h"
#include "tests/support/fintimessaggi.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace offertix;

namespace {

void premi(QWidget* finestra, const char* nome) {
    auto* p = finestra->findChild<QAbstractButton*>(QLatin1String(nome));
    QVERIFY2(p, nome);
    QVERIFY2(p->isEnabled(), nome);
    p->click();
}

QString testo(QWidget* finestra, const char* nome) {
    auto* c = finestra->findChild<QLineEdit*>(QLatin1String(nome));
    return c ? c->text() : QStringLiteral("<manca %1>").arg(QLatin1String(nome));
}

void scrivi(QWidget* finestra, const QList<QPair<const char*, const char*>>& testi) {
    for (const auto& [nome, t] : testi) {
        auto* c = finestra->findChild<QLineEdit*>(QLatin1String(nome));
        QVERIFY2(c, nome);
        c->setText(QString::fromUtf8(t));
    }
}

// The stand-in Solid Edge, beside the test; registered once it prints "pronto", gone when its
// input closes.
class SolidEdgeFinto {
public:
    explicit SolidEdgeFinto(const QString& forma) {
        m_processo.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/serverfinto.exe"));
        m_processo.setArguments({QStringLiteral("--forma"), forma});
        m_processo.start();
    }
    bool pronto() {
        if (!m_processo.waitForStarted(60000))
            return false;
        while (!m_uscita.contains("pronto")) {
            if (!m_processo.waitForReadyRead(60000))
                return false;
            m_uscita += m_processo.readAllStandardOutput();
        }
        return true;
    }
    // What it says at its end: the objects it still holds, the calls it refused.
    QByteArray ferma() {
        m_processo.closeWriteChannel();
        m_processo.waitForFinished(60000);
        return m_uscita + m_processo.readAllStandardOutput();
    }
    ~SolidEdgeFinto() {
        if (m_processo.state() != QProcess::NotRunning) {
            m_processo.kill();
            m_processo.waitForFinished(10000);
        }
    }

private:
    QProcess m_processo;
    QByteArray m_uscita;
};

} // namespace

class TestPreventivoSolidEdge : public QObject {
    Q_OBJECT

private slots:
    void preventivo_data();
    void preventivo();
};

void TestPreventivoSolidEdge::preventivo_data() {
    QTest::addColumn<QString>("forma");
    QTest::newRow("Models(1) e Faces(1)") << QStringLiteral("argomento");
    QTest::newRow("collezioni senza argomento") << QStringLiteral("collezione");
    QTest::newRow("collezioni con solo Item") << QStringLiteral("solo-item");
    QTest::newRow("Models(1) che dà la collezione") << QStringLiteral("ignora");
}

void TestPreventivoSolidEdge::preventivo() {
    QFETCH(QString, forma);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    SolidEdgeFinto solidEdge(forma);
    QVERIFY2(solidEdge.pronto(), "the stand-in Solid Edge did not register");

    ArchivioTemporaneo db;
    QVERIFY(db.archivio().salvaParametri(Parametri::predefiniti()).ok());
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    cad::AutomazioneSolidEdge cad;
    FintaAperturaParametri parametri;

    QPointer<frmLavorazioni> lavorazioni;
    QPointer<frmMateriali> materiali;
    QPointer<frmCosti> costi;
    QPointer<frmCalcolo> calcolo;
    FinestreMain finestre;
    finestre.lavorazioni = [&](QWidget* p) -> QWidget* {
        lavorazioni = new frmLavorazioni(db.archivio(), stato, messaggi, cad, parametri, p);
        lavorazioni->carica();
        return lavorazioni;
    };
    finestre.materiali = [&](QWidget* p) -> QWidget* {
        materiali = new frmMateriali(db.archivio(), stato, messaggi, parametri, p);
        materiali->carica();
        return materiali;
    };
    finestre.costi = [&](QWidget* p) -> QWidget* {
        costi = new frmCosti(db.archivio(), stato, messaggi, parametri, p);
        costi->carica();
        return costi;
    };
    finestre.calcolo = [&](QWidget* p) -> QWidget* {
        calcolo = new frmCalcolo(db.archivio(), stato, messaggi, p);
        calcolo->carica();
        return calcolo;
    };
    frmMain principale(db.archivio(), stato, messaggi, finestre);
    principale.show();

    auto* codice = principale.findChild<QComboBox*>(QStringLiteral("cboCodice"));
    auto* descr = principale.findChild<QComboBox*>(QStringLiteral("cboDescr"));
    premi(&principale, "cmdNuovo");
    descr->setEditText(QStringLiteral("Coperchio"));
    premi(&principale, "cmdSalva");
    QCOMPARE(messaggi.prendi(), QStringList{"Nuovo modello aggiunto !"});
    codice->setCurrentIndex(0);
    emit codice->activated(0);
    QCOMPARE(stato.CodiceModello, 1);

    // The die's raw block and machined part, then the punch's, each read from Solid Edge.
    premi(&principale, "Command1");
    QVERIFY(lavorazioni && lavorazioni->isVisible());
    premi(lavorazioni, "Command7");
    const QString due = *Numeri::mostra(2.0), sei = *Numeri::mostra(6.0);
    QCOMPARE(testo(lavorazioni, "txt4"), due);
    premi(lavorazioni, "Command6");
    QCOMPARE(testo(lavorazioni, "txt5"), due);
    QCOMPARE(testo(lavorazioni, "txt9"), sei);
    premi(lavorazioni, "Command4");
    QCOMPARE(testo(lavorazioni, "txt20"), due);
    premi(lavorazioni, "Command5");
    QCOMPARE(testo(lavorazioni, "txt21"), due);
    QCOMPARE(testo(lavorazioni, "txt26"), sei);
    QCOMPARE(stato.VolGrezzoMatrice, 2.0);
    QCOMPARE(stato.VolGrezzoPunzone, 2.0);
    QVERIFY2(messaggi.testi().isEmpty(), qPrintable(messaggi.testi().join(QLatin1Char('\n'))));
    scrivi(lavorazioni, {{"txt1", "60"}, {"txt2", "40"}, {"txt3", "100"}, {"txt8", "20"}, {"txt18", "100"},
                         {"txt24", "20"}, {"txt25", "10"}});
    premi(lavorazioni, "cmdCalcola");
    premi(lavorazioni, "Command8");
    QTRY_VERIFY(lavorazioni.isNull());
    QVERIFY(stato.CostoLavorazione > 0);

    premi(&principale, "Command2");
    QVERIFY(materiali);
    QCOMPARE(testo(materiali, "txt1"), due);
    scrivi(materiali, {{"txt14", "4"}, {"txt16", "120"}, {"txt17", "300"}});
    premi(materiali, "Command8");
    QTRY_VERIFY(materiali.isNull());

    premi(&principale, "Command3");
    QVERIFY(costi);
    scrivi(costi, {{"txt1", "10"}, {"txt3", "5"}, {"txt4", "10"}});
    premi(costi, "cmdCalcola");
    premi(costi, "Command8");
    QTRY_VERIFY(costi.isNull());

    premi(&principale, "Command4");
    QVERIFY(calcolo);
    premi(calcolo, "cmdAggiorna");
    premi(calcolo, "Command8");
    QTRY_VERIFY(calcolo.isNull());
    QVERIFY2(messaggi.testi().isEmpty(), qPrintable(messaggi.testi().join(QLatin1Char('\n'))));
    const Riga tot = db.archivio().caricaRiga(Foglio::Totali, 1)->value();
    QVERIFY(tot.value(QStringLiteral("v11")).value_or(0) > 0);

    // The quote for the customer, from the stored summary, as a PDF.
    frmOfferta offerta(db.archivio(), stato, messaggi, &frmCalcolo::didascalia);
    QVERIFY(offerta.carica());
    QTemporaryDir cartella(QDir::currentPath() + QStringLiteral("/preventivo-XXXXXX"));
    QVERIFY(cartella.isValid());
    cartella.setAutoRemove(qEnvironmentVariableIsEmpty("OFFERTIX_TIENI"));
    const QString pdf = cartella.filePath(QStringLiteral("preventivo.pdf"));
    const auto pagine = DocumentoOfferta(offerta.contenuto()).esportaPdf(pdf);
    QVERIFY2(pagine.ok(), qPrintable(pagine.errore()));
    QCOMPARE(*pagine, 1);
    QFile letto(pdf);
    QVERIFY(letto.open(QIODevice::ReadOnly));
    const QByteArray dati = letto.readAll();
    QVERIFY(dati.startsWith("%PDF-"));
    QVERIFY(dati.trimmed().endsWith("%%EOF"));
    const QString pdftotext = QStringLiteral("Z:/usr/bin/pdftotext");
    if (QFileInfo::exists(pdftotext)) {
        const auto perLinux = [](const QString& percorso) { return QString(percorso).remove(QRegularExpression(QStringLiteral("^[Zz]:"))); };
        const QString txt = cartella.filePath(QStringLiteral("preventivo.txt"));
        QProcess lettore;
        lettore.start(QStringLiteral("/usr/bin/pdftotext"),
                      {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), perLinux(pdf), perLinux(txt)});
        QVERIFY(lettore.waitForStarted(60000));
        // Its end does not come back through wine: the text is whole once its page ends (\f).
        const auto leggiTesto = [&txt] {
            QFile f(txt);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(leggiTesto().contains(QLatin1Char('\f')), 60000);
        lettore.kill();
        lettore.waitForFinished(10000);
        const QString letti = leggiTesto().simplified();
        QVERIFY2(letti.contains(QStringLiteral("Coperchio")), qPrintable(letti));
        QVERIFY2(letti.contains(QStringLiteral("Preventivo n. 1")), qPrintable(letti));
        // The total as the document writes amounts: Italian, two decimals, thousands grouped.
        const QString totale = QLocale(QLocale::Italian, QLocale::Italy)
                                   .toString(tot.value(QStringLiteral("v11")).value_or(0), 'f', 2);
        QVERIFY2(letti.contains(QStringLiteral("Costo totale compreso aggiuntivi € ") + totale), qPrintable(letti));
    }

    // Every object the adapter was handed is released. (The calls refused for their arguments
    // are the chain's first tries on the collection shapes: tests/cad/solidedge counts them.)
    const QByteArray fine = solidEdge.ferma();
    QVERIFY2(fine.contains("fine: oggetti vivi 0,"), fine.constData());
    if (!QFileInfo::exists(pdftotext))
        QSKIP("no pdftotext on this machine: the PDF was written whole but not read back");
}

QTEST_MAIN(TestPreventivoSolidEdge)
#include "test_preventivosolidedge.moc"
