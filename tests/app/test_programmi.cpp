// Every program of the package answers --help and --version on its standard output with exit
// status 0, as a user and the man pages expect, and none takes them for a file name.

#include <QProcess>
#include <QTest>

// Starts the programs as child processes, one option at a time, and checks how they end and what
// they print. The data function builds the rows, each with a program's path, the option and the
// text expected, and Qt Test calls the test function once per row. Programs whose path macro the
// build does not define get no rows.
class TestProgrammi : public QObject {
    Q_OBJECT
private slots:
    void aiutoEVersione_data() {
        QTest::addColumn<QString>("programma");
        QTest::addColumn<QString>("opzione");
        QTest::addColumn<QString>("attesa"); // what the answer begins with
        struct Programma {
            const char* nome;
            const char* percorso;
        };
        const Programma programmi[] = {
            {"offertix", OFFERTIX_PROGRAMMA},
#ifdef OFFERTIX_IMPORT
            {"offertix-import", OFFERTIX_IMPORT},
#endif
#ifdef OFFERTIX_PARTE
            {"offertix-parte", OFFERTIX_PARTE},
#endif
            {"offertix-trasferisci", OFFERTIX_TRASFERISCI},
        };
        for (const Programma& p : programmi) {
            const QString nome = QString::fromLatin1(p.nome);
            const QString percorso = QString::fromLocal8Bit(p.percorso);
            QTest::addRow("%s --help", p.nome) << percorso << QStringLiteral("--help") << QStringLiteral("uso: ");
            QTest::addRow("%s -h", p.nome) << percorso << QStringLiteral("-h") << QStringLiteral("uso: ");
            // The version is compared whole, newline included. The row for offertix-import expects
            // "offertix-import " and the version, while the main program answers with a capital,
            // "Offertix ".
            QTest::addRow("%s --version", p.nome)
                << percorso << QStringLiteral("--version")
                << (nome == QLatin1String("offertix") ? QStringLiteral("Offertix ") : nome + QLatin1Char(' ')) +
                       QStringLiteral(OFFERTIX_VERSIONE "\n");
        }
    }
    void aiutoEVersione() {
        QFETCH(QString, programma);
        QFETCH(QString, opzione);
        QFETCH(QString, attesa);
        QProcess p;
        // No display is needed to answer.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("DISPLAY"));
        // An inherited value such as offscreen would let a graphical start succeed without a
        // display and hide that dependence.
        ambiente.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(ambiente);
        p.start(programma, {opzione});
        QVERIFY(p.waitForFinished(30000));
        const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
        const QString errori = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, qPrintable(errori));
        // A single warning on standard error fails the row, even with exit status 0.
        QCOMPARE(errori, QString());
        // Help text may change after its first word, so only its beginning is compared, and "Uso:
        // " passes too.
        if (opzione == QLatin1String("--version"))
            QCOMPARE(uscita, attesa);
        else
            QVERIFY2(uscita.startsWith(attesa, Qt::CaseInsensitive), qPrintable(uscita));
    }
};

QTEST_GUILESS_MAIN(TestProgrammi)
#include "test_programmi.moc"
