// The FreeCAD chain as the program reaches it, out of its module loaded at the first reading:
// nothing loaded before, the readings of a stand-in bridge through the module equal to the
// chain's own, and a module that cannot be loaded told at the attach, with nothing read.

#include "cad/automazionedifferita.h"
#include "cad/letturecad.h"
#include "tests/cad/pontefinto.h"
#include "tests/support/fintimessaggi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace offertix;

class TestAutomazioneDifferita : public QObject {
    Q_OBJECT

private slots:
    void letturaAttraversoIlModulo();
    void moduloInutilizzabile_data();
    void moduloInutilizzabile();
};

void TestAutomazioneDifferita::letturaAttraversoIlModulo() {
    // The module's chain finds the bridge where the real one listens: the user's runtime folder.
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    QCOMPARE(::chmod(QFile::encodeName(cartella.path()).constData(), 0700), 0);
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(cartella.path()));
    PonteFinto ponte(cartella.filePath(QStringLiteral("offertix-freecad")));
    QVERIFY(ponte.inAscolto());
    ponte.areeM2 = {0.01, 0.02, 0.03};

    cad::AutomazioneDifferita cad(QStringLiteral(OFFERTIX_MODULO_FREECAD));
    QVERIFY(!cad.caricata());
    QCOMPARE(cad.applicazione(), QStringLiteral("FreeCAD"));
    QVERIFY(!cad.caricata()); // naming the application loads nothing
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    QCOMPARE(LeggiVolume(cad, messaggi), 2.0);
    QVERIFY(cad.caricata());
    const double s = LeggiSuperficie(cad, messaggi);
    QVERIFY2(s == 3.6, qPrintable(QString::number(s, 'g', 17)));
    QCOMPARE(ponte.richieste.first(), QStringLiteral("collega"));
    QVERIFY(ponte.richieste.contains(QStringLiteral("aree(1,3)")));
    QTRY_COMPARE(ponte.chiuse, 2);
    QCOMPARE(ponte.manigliePerse, 0);
    qputenv("XDG_RUNTIME_DIR", xdg);
}

void TestAutomazioneDifferita::moduloInutilizzabile_data() {
    QTest::addColumn<QString>("modulo");
    QTest::newRow("assente") << QStringLiteral("/nessuna/cartella/offertix-freecad.so");
    // A library that loads but is not the module: it lacks the entry point.
    QTest::newRow("un'altra libreria") << QStringLiteral("libsqlite3.so.0");
}

void TestAutomazioneDifferita::moduloInutilizzabile() {
    QFETCH(QString, modulo);
    cad::AutomazioneDifferita cad(modulo);
    FintiMessaggi messaggi;
    QCOMPARE(LeggiVolume(cad, messaggi), 0.0);
    QCOMPARE(LeggiSuperficie(cad, messaggi), 0.0);
    QVERIFY(!cad.caricata());
    const QStringList testi = messaggi.prendi();
    QCOMPARE(testi.size(), 2); // one per attach, each with the reason
    for (const QString& t : testi)
        QVERIFY2(
            t.startsWith(
                QStringLiteral("Il collegamento a FreeCAD non si può avviare: il modulo %1 non si carica (")
                    .arg(QDir::toNativeSeparators(modulo))),
            qPrintable(t));
}

QTEST_MAIN(TestAutomazioneDifferita)
#include "test_automazionedifferita.moc"
