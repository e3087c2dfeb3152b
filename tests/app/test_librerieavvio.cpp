// The programs start without the libraries only a server, an Excel export, a FreeCAD
// reading or a printed quote needs (libpq, libxlsxwriter, Qt Network, Qt PrintSupport, Qt SVG,
// and through them Kerberos, LDAP, TLS, minizip, libproxy, CUPS...): none is among the libraries the programs' files need, as the
// system's loader resolves the whole list (ldd), and a real start of the program on an empty
// register up to its main window's first paint loads none, by the loader's own account of
// every file it maps (LD_DEBUG=files), which counts what is loaded while running too. Nor
// does that start load any of Qt's image plugins: the pictures it draws (the group boxes'
// frame) are read by Qt's own PNG reader.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Libraries none of the programs may load at its start: the server's client, the Excel
// writer, Qt Network, which only the FreeCAD chain's module uses, and Qt PrintSupport and Qt
// SVG, which only the print module uses (a print, a preview, an SVG logo), nor that module.
const QStringList Vietate{QStringLiteral("libpq.so"),          QStringLiteral("libxlsxwriter.so"),
                          QStringLiteral("libQt6Network.so"),  QStringLiteral("libQt6PrintSupport.so"),
                          QStringLiteral("libQt6Svg.so"),      QStringLiteral("offertix-stampa.so")};

QStringList vietateIn(const QSet<QString>& librerie) {
    QStringList trovate;
    for (const QString& l : librerie)
        for (const QString& v : Vietate)
            if (l.startsWith(v))
                trovate << l;
    return trovate;
}

} // namespace

class TestLibrerieAvvio : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void collegate_data();
    void collegate();
    void avvioDelProgramma();
};

void TestLibrerieAvvio::initTestCase() {
#ifndef Q_OS_LINUX
    QSKIP("il caricatore di Linux (ldd, LD_DEBUG) dice quali librerie un programma carica");
#endif
}

void TestLibrerieAvvio::collegate_data() {
    QTest::addColumn<QString>("programma");
    QTest::newRow("offertix") << QStringLiteral(OFFERTIX_PROGRAMMA);
#ifdef OFFERTIX_IMPORT
    QTest::newRow("offertix-import") << QStringLiteral(OFFERTIX_IMPORT);
#endif
    QTest::newRow("offertix-trasferisci") << QStringLiteral(OFFERTIX_TRASFERISCI);
}

void TestLibrerieAvvio::collegate() {
    QFETCH(QString, programma);
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {programma});
    QVERIFY(ldd.waitForFinished(60000));
    QCOMPARE(ldd.exitCode(), 0);
    QSet<QString> librerie;
    static const QRegularExpression riga(QStringLiteral("^\\s*(\\S+)\\s+=>"),
                                         QRegularExpression::MultilineOption);
    for (auto m = riga.globalMatch(QString::fromLocal8Bit(ldd.readAllStandardOutput())); m.hasNext();)
        librerie << m.next().captured(1);
    // The list is the real one: every program here is a Qt program.
    QVERIFY2(librerie.contains(QStringLiteral("libQt6Core.so.6")),
             qPrintable(QStringList(librerie.values()).join(' ')));
    const QStringList trovate = vietateIn(librerie);
    QVERIFY2(trovate.isEmpty(), qPrintable(QStringLiteral("collegate: ") + trovate.join(QLatin1Char(' '))));
}

void TestLibrerieAvvio::avvioDelProgramma() {
    QTemporaryDir casa;
    QVERIFY(casa.isValid());
    const QString registro = casa.filePath(QStringLiteral("Offertix.mdb"));
    const QString traccia = casa.filePath(QStringLiteral("caricatore"));
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("OFFERTIX_ESCI_DOPO_AVVIO"), QStringLiteral("1"));
    ambiente.insert(QStringLiteral("HOME"), casa.path());
    ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), casa.filePath(QStringLiteral("config")));
    ambiente.insert(QStringLiteral("XDG_DATA_HOME"), casa.filePath(QStringLiteral("dati")));
    ambiente.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    ambiente.insert(QStringLiteral("LD_DEBUG_OUTPUT"), traccia);
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral(OFFERTIX_PROGRAMMA), {QStringLiteral("--archivio"), registro});
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             p.readAllStandardError().constData());
    QVERIFY(QFileInfo::exists(registro)); // the empty register made and opened

    // The loader writes its account to caricatore.<pid>, one file per process.
    const QStringList tracce = QDir(casa.path()).entryList({QStringLiteral("caricatore.*")}, QDir::Files);
    QVERIFY(!tracce.isEmpty());
    QSet<QString> librerie;
    QStringList immagini; // Qt's image plugins loaded
    static const QRegularExpression caricata(QStringLiteral("\\bfile=(\\S+)\\s+\\["));
    for (const QString& t : tracce) {
        QFile f(casa.filePath(t));
        QVERIFY(f.open(QIODevice::ReadOnly));
        for (auto m = caricata.globalMatch(QString::fromLocal8Bit(f.readAll())); m.hasNext();) {
            const QString file = m.next().captured(1);
            librerie << QFileInfo(file).fileName();
            if (file.contains(QLatin1String("/imageformats/")))
                immagini << file;
        }
    }
    // What a start loads, linked and at run time: the widgets, and the SQLite driver's plugin
    // the register was opened with.
    QVERIFY2(librerie.contains(QStringLiteral("libQt6Widgets.so.6")),
             qPrintable(QStringList(librerie.values()).join(' ')));
    QVERIFY2(librerie.contains(QStringLiteral("libqsqlite.so")),
             qPrintable(QStringList(librerie.values()).join(' ')));
    const QStringList trovate = vietateIn(librerie);
    QVERIFY2(trovate.isEmpty(),
             qPrintable(QStringLiteral("caricate all'avvio: ") + trovate.join(QLatin1Char(' '))));
    immagini.removeDuplicates();
    QVERIFY2(immagini.isEmpty(), qPrintable(QStringLiteral("plugin d'immagine all'avvio: ") + immagini.join(' ')));
}

QTEST_GUILESS_MAIN(TestLibrerieAvvio)
#include "test_librerieavvio.moc"
