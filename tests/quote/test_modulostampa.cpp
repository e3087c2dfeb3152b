// The print module (offertix-stampa.so) is loaded at the first print, preview or SVG logo, not
// before: until then the process maps neither it nor Qt PrintSupport nor Qt SVG, and a quote
// with a PNG logo exported as PDF never loads it. Each first use runs in a process of its own
// (this test run again on one case), since the module is never unloaded. A module that cannot
// be loaded gives the window's Italian message naming it and why, stores nothing and leaves
// the window open. This test links neither library itself.

#include "core/statopreventivo.h"
#include "quote/modulostampa.h"
#include "quote/frmofferta.h"
#include "quote/logo.h"
#include "summary/frmcalcolo.h"
#include "tests/quote/tipica.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace offertix;

namespace {

const char* const Figlio = "OFFERTIX_PROVA_PRIMO_USO";
const QString Mancante = QStringLiteral("/nessuna/cartella/offertix-stampa.so");

// Whether the process maps a file whose name starts with nome.
bool mappata(const QString& nome) {
    QFile mappe(QStringLiteral("/proc/self/maps"));
    if (!mappe.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& riga : mappe.readAll().split('\n')) {
        const QByteArray file = riga.mid(riga.lastIndexOf('/') + 1);
        if (riga.contains('/') && QString::fromLocal8Bit(file).startsWith(nome))
            return true;
    }
    return false;
}

const QStringList DelModulo{QStringLiteral("offertix-stampa.so"), QStringLiteral("libQt6PrintSupport.so"),
                            QStringLiteral("libQt6Svg.so")};

QStringList mappateDelModulo() {
    QStringList m;
    for (const QString& nome : DelModulo)
        if (mappata(nome))
            m << nome;
    return m;
}

// The logo files the parent process writes for its children: writing a PNG asks every image
// plugin, Qt's SVG one among them, which the child must not have mapped before the case.
QByteArray logo(const QString& tipo) {
    QFile f(QDir(qEnvironmentVariable(Figlio)).filePath(QStringLiteral("logo.") + tipo));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Banco {
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    QTemporaryDir cartella;
    std::unique_ptr<frmOfferta> finestra;

    // The typical model with its summary, the shop's logo as given.
    bool apri(const QByteArray& logo) {
        if (!db.archivio().salvaModello({1, QStringLiteral("Coperchio")}).ok() ||
            !db.archivio().salvaRiga(Foglio::Totali, 1, Tipica::totali()).ok())
            return false;
        RigaAzienda a;
        a.nome = QStringLiteral("Stampi Ferraresi S.r.l.");
        a.logo = logo;
        if (!db.archivio().salvaAzienda(a).ok())
            return false;
        stato.CodiceModello = 1;
        DialoghiOfferta dialoghi;
        dialoghi.percorsoPdf = [this](QWidget*, const QString&) { return pdf(); };
        finestra = std::make_unique<frmOfferta>(db.archivio(), stato, messaggi, &frmCalcolo::didascalia,
                                                std::move(dialoghi));
        if (!finestra->carica())
            return false;
        finestra->show();
        return true;
    }
    QString pdf() const { return cartella.filePath(QStringLiteral("offerta.pdf")); }
    // Presses the button; a modal dialog it opens (the system's preview or print dialog) is
    // closed as soon as it shows, its class name given back.
    QString premi(const char* nome) {
        QString dialogo;
        QTimer chiudi;
        QObject::connect(&chiudi, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                dialogo = QLatin1String(w->metaObject()->className());
                w->close();
            }
        });
        chiudi.start(20);
        finestra->findChild<QPushButton*>(QLatin1String(nome))->click();
        return dialogo;
    }
    bool salvata() { return db.archivio().caricaOfferta(1)->has_value(); }
};

} // namespace

class TestModuloStampa : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void primoUso_data();
    void primoUso();
    void inUnProcessoNuovo_data() { primoUso_data(); }
    void inUnProcessoNuovo();
};

void TestModuloStampa::primoUso_data() {
    QTest::addColumn<bool>("presente");      // whether the module is where it is looked for
    QTest::addColumn<QByteArray>("pulsante"); // empty: the logo checked as a chosen file
    QTest::addColumn<QString>("logo");        // png or svg
    QTest::addColumn<QString>("dialogo");     // the system dialog that opened, empty for none
    QTest::addColumn<QString>("messaggio");   // its start, before the module's reason; empty for none
    QTest::addColumn<bool>("carica");         // whether that use loads the module
    QTest::newRow("anteprima") << true << QByteArray("cmdAnteprima") << "png" << "QPrintPreviewDialog" << QString()
                               << true;
    QTest::newRow("stampa") << true << QByteArray("cmdStampa") << "png" << "QPrintDialog" << QString() << true;
    QTest::newRow("PDF con logo SVG") << true << QByteArray("cmdEsporta") << "svg" << QString() << QString() << true;
    QTest::newRow("PDF con logo PNG") << true << QByteArray("cmdEsporta") << "png" << QString() << QString() << false;
    QTest::newRow("logo SVG scelto") << true << QByteArray() << "svg" << QString() << QString() << true;
    QTest::newRow("logo PNG scelto") << true << QByteArray() << "png" << QString() << QString() << false;
    QTest::newRow("anteprima senza modulo") << false << QByteArray("cmdAnteprima") << "png" << QString()
                                            << "Impossibile aprire l'anteprima del preventivo: " << false;
    QTest::newRow("stampa senza modulo") << false << QByteArray("cmdStampa") << "png" << QString()
                                         << "Impossibile stampare il preventivo: " << false;
    QTest::newRow("PDF con logo SVG senza modulo") << false << QByteArray("cmdEsporta") << "svg" << QString()
                                                   << "Impossibile disegnare il logo dell'azienda: " << false;
    QTest::newRow("PDF con logo PNG senza modulo") << false << QByteArray("cmdEsporta") << "png" << QString()
                                                   << QString() << false;
    QTest::newRow("logo SVG scelto senza modulo") << false << QByteArray() << "svg" << QString()
                                                  << "il disegno SVG non si può leggere: " << false;
}

void TestModuloStampa::primoUso() {
    // Run only in the process inUnProcessoNuovo starts for the case.
    if (qEnvironmentVariableIsEmpty(Figlio))
        QSKIP("eseguito in un processo nuovo da inUnProcessoNuovo");
    QFETCH(bool, presente);
    QFETCH(QByteArray, pulsante);
    QFETCH(QString, logo);
    QFETCH(QString, dialogo);
    QFETCH(QString, messaggio);
    QFETCH(bool, carica);
    const QByteArray dati = ::logo(logo);
    QVERIFY(!dati.isEmpty());
    if (!presente)
        ModuloStampa::usaModulo(Mancante);
    const QString motivo =
        QStringLiteral("il modulo di stampa (%1, pacchetto offertix) non si può caricare: ").arg(Mancante);
    Banco b;
    QVERIFY(b.apri(dati));
    QVERIFY(!ModuloStampa::caricato());
    QVERIFY2(mappateDelModulo().isEmpty(), qPrintable(mappateDelModulo().join(' ')));
    QStringList testi;
    if (pulsante.isEmpty()) {
        if (const auto esito = Logo::controlla(dati); !esito)
            testi << esito.errore();
    } else {
        QCOMPARE(b.premi(pulsante.constData()), dialogo);
        testi = b.messaggi.testi();
    }
    QCOMPARE(ModuloStampa::caricato(), carica);
    QStringList dopo = mappateDelModulo();
    // Qt's PDF writer stores a picture through the image writers, asking every image plugin,
    // Qt's SVG one among them: Qt SVG is then mapped by Qt itself, not by the module.
    if (!carica && pulsante == "cmdEsporta")
        dopo.removeAll(QStringLiteral("libQt6Svg.so"));
    QVERIFY2(dopo == (carica ? DelModulo : QStringList()), qPrintable(dopo.join(' ')));
    if (messaggio.isEmpty()) {
        QVERIFY2(testi.isEmpty(), qPrintable(testi.join('\n')));
        if (!pulsante.isEmpty())
            QVERIFY(b.salvata());
        if (pulsante == "cmdEsporta")
            QVERIFY(QFile::exists(b.pdf()));
        return;
    }
    // The Italian message: what cannot be done, the module's file and the loader's reason.
    QCOMPARE(testi.size(), 1);
    const QString& testo = testi.constFirst();
    QVERIFY2(testo.startsWith(messaggio + motivo), qPrintable(testo));
    QVERIFY2(testo.size() > (messaggio + motivo).size() + 2, qPrintable(testo));
    if (pulsante.isEmpty())
        return;
    QVERIFY2(testo.endsWith(QLatin1String(" !")), qPrintable(testo));
    // Nothing stored, no file written, the window still open.
    QVERIFY(!b.salvata());
    QVERIFY(!QFile::exists(b.pdf()));
    QVERIFY(b.finestra->isVisible());
}

void TestModuloStampa::inUnProcessoNuovo() {
    if (!qEnvironmentVariableIsEmpty(Figlio))
        QSKIP("già in un processo nuovo");
    QTemporaryDir loghi;
    QVERIFY(loghi.isValid());
    for (const auto& [tipo, dati] : {std::pair{QStringLiteral("png"), Tipica::logoPng()},
                                     std::pair{QStringLiteral("svg"), Tipica::logoSvg()}}) {
        QFile f(loghi.filePath(QStringLiteral("logo.") + tipo));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size());
    }
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QLatin1String(Figlio), loghi.path());
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString caso = QStringLiteral("primoUso:%1").arg(QLatin1String(QTest::currentDataTag()));
    p.start(QCoreApplication::applicationFilePath(), {caso});
    QVERIFY(p.waitForFinished(120000));
    const QByteArray uscita = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, uscita.constData());
    // The case ran there, and passed.
    QVERIFY2(uscita.contains("PASS   : TestModuloStampa::primoUso(" + QByteArray(QTest::currentDataTag()) + ")"),
             uscita.constData());
}

QTEST_MAIN(TestModuloStampa)
#include "test_modulostampa.moc"
