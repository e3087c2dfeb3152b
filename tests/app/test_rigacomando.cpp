// The command line: --version, --help, --archivio, Qt's own options let through, and every
// other word a usage error with exit code 2.

#include "app/rigacomando.h"

#include <QTest>

using namespace offertix;
using RigaComando::Azione;

Q_DECLARE_METATYPE(RigaComando::Azione)

class TestRigaComando : public QObject {
    Q_OBJECT

private slots:
    void lettura_data();
    void lettura();
    void testi();
};

void TestRigaComando::lettura_data() {
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<Azione>("azione");
    QTest::addColumn<QString>("archivio");
    QTest::addColumn<int>("uscita");
    QTest::addColumn<QString>("nelTesto");

    QTest::newRow("nessuna opzione") << QStringList{} << Azione::Avvia << "" << 0 << "";
    QTest::newRow("--archivio PERCORSO")
        << QStringList{"--archivio", "/srv/p.mdb"} << Azione::Avvia << "/srv/p.mdb" << 0 << "";
    QTest::newRow("--archivio=PERCORSO")
        << QStringList{"--archivio=a b.mdb"} << Azione::Avvia << "a b.mdb" << 0 << "";
    QTest::newRow("opzioni di Qt lasciate a Qt")
        << QStringList{"-platform", "offscreen", "-style", "Fusion", "-reverse", "--archivio", "x"}
        << Azione::Avvia << "x" << 0 << "";
    QTest::newRow("--version") << QStringList{"--version"} << Azione::Versione << "" << 0 << "Offertix 0.";
    QTest::newRow("--help") << QStringList{"--help"} << Azione::Aiuto << "" << 0 << "--archivio PERCORSO";
    QTest::newRow("-h") << QStringList{"-h"} << Azione::Aiuto << "" << 0 << "Uso: offertix";
    QTest::newRow("--help vince su --archivio")
        << QStringList{"--archivio", "x", "--help"} << Azione::Aiuto << "" << 0 << "Uso: offertix";
    QTest::newRow("opzione sconosciuta")
        << QStringList{"--pippo"} << Azione::Errore << "" << 2 << "opzione sconosciuta: --pippo";
    QTest::newRow("opzione corta sconosciuta")
        << QStringList{"-x"} << Azione::Errore << "" << 2 << "opzione sconosciuta: -x";
    QTest::newRow("sconosciuta accanto a --version")
        << QStringList{"--version", "--verbose"} << Azione::Errore << "" << 2 << "--verbose";
    QTest::newRow("--archivio senza percorso")
        << QStringList{"--archivio"} << Azione::Errore << "" << 2 << "manca il PERCORSO";
    QTest::newRow("--archivio vuoto")
        << QStringList{"--archivio", ""} << Azione::Errore << "" << 2 << "vuoto";
    QTest::newRow("argomento senza opzione")
        << QStringList{"Offertix.mdb"} << Azione::Errore << "" << 2 << "argomento inatteso: Offertix.mdb";
    QTest::newRow("valore dato a --version")
        << QStringList{"--version=2"} << Azione::Errore << "" << 2 << "Uso: offertix";
}

void TestRigaComando::lettura() {
    QFETCH(QStringList, argomenti);
    QFETCH(Azione, azione);
    QFETCH(QString, archivio);
    QFETCH(int, uscita);
    QFETCH(QString, nelTesto);
    argomenti.prepend(QStringLiteral("/usr/bin/offertix"));

    const RigaComando::Richiesta r = RigaComando::leggi(argomenti);
    QCOMPARE(r.azione, azione);
    QCOMPARE(r.archivio, archivio);
    QCOMPARE(r.codiceUscita(), uscita);
    QCOMPARE(r.suErrore(), azione == Azione::Errore);
    QVERIFY2(r.testo.contains(nelTesto), qPrintable(r.testo));
    if (azione == Azione::Errore) // the reason first, then the usage
        QVERIFY2(r.testo.startsWith(QLatin1String("offertix: ")) && r.testo.contains(RigaComando::uso()),
                 qPrintable(r.testo));
    if (azione != Azione::Avvia)
        QVERIFY(r.testo.endsWith(QLatin1Char('\n')));
}

void TestRigaComando::testi() {
    QCOMPARE(RigaComando::versione(), QStringLiteral("Offertix " OFFERTIX_VERSIONE));
    // The usage names every option it accepts.
    for (const char* opzione : {"--archivio PERCORSO", "--version", "-h, --help"})
        QVERIFY2(RigaComando::uso().contains(QLatin1String(opzione)), opzione);
}

QTEST_GUILESS_MAIN(TestRigaComando)
#include "test_rigacomando.moc"
