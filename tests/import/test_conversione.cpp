// The start-up step: an old Access "Offertix.mdb" beside the program is converted on "Sì"
// (register and quotes in the new file, the original kept as "Offertix-Access.mdb"), left
// byte for byte as it was on "No" or when the conversion fails.

#include "import/conversione.h"
#include "store/archivio.h"
#include "tests/import/generatorejet.h"
#include "tests/import/vecchioarchivio.h"
#include "tests/support/fintimessaggi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

using namespace offertix;
using namespace offertix::prova;

// Runs Conversione::prepara on databases that scriviJet or Archivio::apri puts in temporary
// folders, with FintiMessaggi holding the queued answers and recording the texts shown. The
// conversion tests share one path: write the file, take its SHA-256, queue an answer if a question
// is expected, call prepara, then compare its result, the texts, the digests and the folder's
// listing. The digest has to be taken before the call, since a successful conversion puts another
// file under the same name. Formato is registered as a metatype so that it can be a column of test
// data.
Q_DECLARE_METATYPE(offertix::prova::Formato)

namespace {

// A file that cannot be opened gives an empty array, so two missing files compare equal.
// nienteDaConvertire relies on this in its row without a file and checks existence separately.
QByteArray impronta(const QString& percorso) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Hidden files are listed too, so a leftover dot file makes a comparison fail; folders are not
// listed. Sorting by name puts "Offertix-Access.mdb" before "Offertix.mdb", because '-' comes
// before '.', and the expected lists follow that order.
QStringList contenuto(const QTemporaryDir& cartella) {
    return QDir(cartella.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// OFFERTIX_IMPORT must expand to a string literal, or QStringLiteral does not compile.
QString importatore() {
    return QStringLiteral(OFFERTIX_IMPORT);
}

} // namespace

// Qt Test runs the private slots as tests, except init and cleanup, which surround each test, and
// the _data slots, which supply the rows of the test they are named after. Tests keep their files
// and messages in local variables, so none depends on what another left behind.
class TestConversione : public QObject {
    Q_OBJECT

private slots:
    // The Italian locale makes the comma the decimal separator; conversioneRifiutata counts on it
    // to have "7.8" refused.
    void init() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    // Runs after a failed test too, so the Italian default never outlasts the test that needed it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void nomeDellOriginale();
    void siConverte_data();
    void siConverte();
    void noLasciaIlFile();
    void nienteDaConvertire_data();
    void nienteDaConvertire();
    void conversioneRifiutata();
    void originaleGiaConservato();
    void avanziDiUnaConversioneUccisa();
    void importatoreMancante_data();
    void importatoreMancante();
    void annullata();
    void attesaFinoAllaFine();
};

void TestConversione::nomeDellOriginale() {
    // Only the name is worked out: the path need not exist, and the suffix goes between the base
    // name and the extension.
    QCOMPARE(Conversione::percorsoOriginale(QStringLiteral("/opt/offertix/Offertix.mdb")),
             QStringLiteral("/opt/offertix/Offertix-Access.mdb"));
}

void TestConversione::siConverte_data() {
    QTest::addColumn<Formato>("formato");
    QTest::newRow("Jet 3") << Formato::Jet3;
    QTest::newRow("Jet 4") << Formato::Jet4;
}

void TestConversione::siConverte() {
    QFETCH(Formato, formato);
    QTemporaryDir cartella; // the program's folder
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(percorso, formato, vecchioArchivio(formato)));
    const QByteArray prima = impronta(percorso);
    FintiMessaggi messaggi;
    // The answer must be queued before prepara, which asks its question during the call. Finding
    // none left afterwards shows that the question really was put.
    messaggi.rispondi(true);
    QVERIFY(Conversione::prepara(percorso, messaggi, importatore()));
    QCOMPARE(messaggi.risposteRimaste(), 0);
    const QStringList testi = messaggi.testi();
    QCOMPARE(testi.size(), 2);
    QVERIFY2(testi[0].contains(QStringLiteral("Vuoi convertirlo ?")), qPrintable(testi[0]));
    QVERIFY2(testi[1].contains(QStringLiteral("conservato come Offertix-Access.mdb")), qPrintable(testi[1]));
    // The 12 counted here are the 12 codes listed further down; a model added to vecchioArchivio
    // changes both.
    QVERIFY(testi[1].contains(QStringLiteral("Modello: 12")));

    // The original beside the converted file, as it was.
    QCOMPARE(contenuto(cartella),
             (QStringList{QStringLiteral("Offertix-Access.mdb"), QStringLiteral("Offertix.mdb")}));
    QCOMPARE(impronta(cartella.filePath(QStringLiteral("Offertix-Access.mdb"))), prima);

    // The program opens the converted file: the register and a stored quote are there.
    auto aperto = Archivio::apri(percorso);
    QVERIFY2(aperto.ok(), qPrintable(aperto.errore()));
    // The archive is moved out of the result, so aperto must not be read for its value after this
    // line.
    const std::unique_ptr<Archivio> archivio = std::move(aperto).valore();
    const auto modelli = archivio->modelli();
    QVERIFY(modelli.ok());
    QList<qint32> codici;
    for (const Modello& m : *modelli)
        codici << m.codice;
    // The codes are not in ascending order, so this checks the register's order as well as its
    // content. The positions used below depend on it: index 1 is code 1 and index 4 is code 5.
    QCOMPARE(codici, (QList<qint32>{3, 1, 8, 2, 5, 4, 10, 11, 12, 13, 14, 15}));
    QCOMPARE(modelli->at(1).descr, QStringLiteral("Scatola dell'elettricista"));
    QCOMPARE(modelli->at(4).descr, descrizioneSpeciale(formato));
    const auto quote = archivio->caricaRiga(Foglio::Totali, 3);
    // Two separate outcomes: ok() says that the read worked, has_value() that the row exists. Both
    // must hold before value() is used.
    QVERIFY(quote.ok() && quote->has_value());
    QCOMPARE(quote->value().value(QStringLiteral("v1")), std::optional<double>(1234.5678));
    // Comparing optionals uses plain ==, without the tolerance QCOMPARE has for bare doubles. A
    // third written as text with 15 digits and read back would fail here, so the value must arrive
    // with its full precision.
    QCOMPARE(quote->value().value(QStringLiteral("v6")), std::optional<double>(1.0 / 3.0));
    const auto costi = archivio->caricaRiga(Foglio::Costi, 3);
    QVERIFY(costi.ok() && costi->has_value());
    QCOMPARE(costi->value().value(QStringLiteral("v5")), std::optional<double>(94.375));
    const auto parametri = archivio->leggiParametri();
    QVERIFY(parametri.ok() && parametri->has_value());
    // 0.1 + 0.2 is 0.30000000000000004 as a double, not 0.3, so a parameter rounded on its way
    // fails this check.
    QCOMPARE(parametri->value().p[10], std::optional<double>(0.1 + 0.2));
}

void TestConversione::noLasciaIlFile() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(percorso, Formato::Jet4, vecchioArchivio(Formato::Jet4)));
    const QByteArray prima = impronta(percorso);
    FintiMessaggi messaggi;
    messaggi.rispondi(false);
    // A refusal gives false just as a failure does; the second text is what tells the user that
    // the file was not converted.
    QVERIFY(!Conversione::prepara(percorso, messaggi, importatore()));
    QCOMPARE(messaggi.testi().size(), 2);
    QVERIFY2(messaggi.testi()[1].contains(QStringLiteral("non è stato convertito")),
             qPrintable(messaggi.testi()[1]));
    QCOMPARE(impronta(percorso), prima);
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("Offertix.mdb")});
}

void TestConversione::nienteDaConvertire_data() {
    QTest::addColumn<bool>("crea");
    QTest::newRow("nessun file") << false;
    QTest::newRow("database di Offertix") << true;
}

void TestConversione::nienteDaConvertire() {
    QFETCH(bool, crea);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    if (crea)
        QVERIFY(Archivio::apri(percorso).ok());
    const QByteArray prima = impronta(percorso);
    FintiMessaggi messaggi;
    // No answer is queued and warnings are not permitted: with nothing to convert, prepara has to
    // return true in silence.
    messaggi.permettiAvvisi(false);
    QVERIFY(Conversione::prepara(percorso, messaggi, importatore()));
    QVERIFY(messaggi.testi().isEmpty());
    QCOMPARE(impronta(percorso), prima);
    // Without a file both digests are empty and equal, so only this check would notice prepara
    // creating one.
    QCOMPARE(QFile::exists(percorso), crea);
}

void TestConversione::conversioneRifiutata() {
    // A text that is no number with this machine's decimal comma refuses the import.
    QList<TabellaGen> tabelle = vecchioArchivio(Formato::Jet4);
    // The indexes depend on the order of vecchioArchivio: table 2, row 0, value 1 is what the
    // message below calls Costi, codice 3, colonna v1.
    tabelle[2].righe[0].valori[1] = QStringLiteral("7.8");
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(percorso, Formato::Jet4, tabelle));
    const QByteArray prima = impronta(percorso);
    FintiMessaggi messaggi;
    messaggi.rispondi(true);
    QVERIFY(!Conversione::prepara(percorso, messaggi, importatore()));
    QCOMPARE(messaggi.testi().size(), 2);
    const QString avviso = messaggi.testi()[1];
    QVERIFY2(avviso.startsWith(QStringLiteral("La conversione di Offertix.mdb non è riuscita.")),
             qPrintable(avviso));
    // The message must name the table, code, column and text, so that the user can find the value
    // in the old database.
    QVERIFY(avviso.contains(QStringLiteral("Costi, codice 3, colonna v1: \"7.8\"")));
    QVERIFY(avviso.contains(QStringLiteral("--decimale")));
    QCOMPARE(impronta(percorso), prima);
    // Nothing half converted may stay beside the file, and the file must not have been renamed.
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("Offertix.mdb")});
}

void TestConversione::originaleGiaConservato() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    const QString originale = cartella.filePath(QStringLiteral("Offertix-Access.mdb"));
    QVERIFY(scriviJet(percorso, Formato::Jet3, vecchioArchivio(Formato::Jet3)));
    QVERIFY(QFile::copy(percorso, originale));
    QFile altro(originale);
    QVERIFY(altro.open(QIODevice::Append));
    // The extra bytes make the two files differ, so the digests below would reveal one being
    // written over the other.
    altro.write("una copia di prima");
    // Closing flushes the buffered bytes; impronta reads the file again through another handle.
    altro.close();
    const QByteArray prima = impronta(percorso);
    const QByteArray primaOriginale = impronta(originale);
    FintiMessaggi messaggi; // no question may come: there is nothing to decide
    QVERIFY(!Conversione::prepara(percorso, messaggi, importatore()));
    QCOMPARE(messaggi.testi().size(), 1);
    QVERIFY2(messaggi.testi()[0].contains(QStringLiteral("esiste già Offertix-Access.mdb")),
             qPrintable(messaggi.testi()[0]));
    QCOMPARE(impronta(percorso), prima);
    QCOMPARE(impronta(originale), primaOriginale);
}

// A conversion killed (a power cut, a SIGKILL) leaves the importer's folder of its target, a
// name no later conversion uses again: the next conversion removes it, as long as no import
// holds it and only what the importer makes in it.
void TestConversione::avanziDiUnaConversioneUccisa() {
#ifndef Q_OS_UNIX
    QSKIP("the folders' locks are Unix's");
#else
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(percorso, Formato::Jet4, vecchioArchivio(Formato::Jet4)));
    // Makes a folder holding the given files and returns its path, or an empty string on failure.
    // QVERIFY cannot be used in here because it returns without a value, so the four paths are
    // checked together after the calls.
    const auto avanzo = [&](const QString& nome, const QStringList& file) {
        const QString dove = cartella.filePath(nome);
        if (!QDir().mkpath(dove))
            return QString();
        for (const QString& f : file) {
            QFile scritto(QDir(dove).filePath(f));
            if (!scritto.open(QIODevice::WriteOnly))
                return QString();
            scritto.write("parziale");
        }
        return dove;
    };
    // What a killed import leaves; one with a file of someone else's; one still in use.
    const QString ucciso =
        avanzo(QStringLiteral(".Offertix-conversione-Ab12Cd.mdb.importazione"),
               {QStringLiteral("importazione.mdb"), QStringLiteral("importazione.mdb-journal"),
                QStringLiteral("lettura-x1Y2z3")});
    const QString conAltro = avanzo(QStringLiteral(".Offertix-conversione-Ef34Gh.mdb.importazione"),
                                    {QStringLiteral("importazione.mdb"), QStringLiteral("appunti.txt")});
    const QString inUso = avanzo(QStringLiteral(".Offertix-conversione-Ij56Kl.mdb.importazione"),
                                 {QStringLiteral("importazione.mdb")});
    // Another target's: not a conversion's.
    const QString altro =
        avanzo(QStringLiteral(".preventivi.mdb.importazione"), {QStringLiteral("importazione.mdb")});
    QVERIFY(!ucciso.isEmpty() && !conAltro.isEmpty() && !inUso.isEmpty() && !altro.isEmpty());
    // flock belongs to this open descriptor, so another opening of the same folder meets the lock
    // even from this process. It lasts until the descriptor is closed, which must therefore come
    // after prepara.
    const int blocco = ::open(QFile::encodeName(inUso).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(blocco >= 0);
    QCOMPARE(::flock(blocco, LOCK_EX | LOCK_NB), 0);

    FintiMessaggi messaggi;
    messaggi.rispondi(true);
    QVERIFY(Conversione::prepara(percorso, messaggi, importatore()));
    ::close(blocco);
    QVERIFY(!QFileInfo::exists(ucciso));
    // A partial clean-up: importazione.mdb goes, while the foreign file stays and keeps its folder
    // alive.
    QCOMPARE(QDir(conAltro).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("appunti.txt")});
    // The name matches a conversion's leftover, so only the lock held during prepara kept this
    // folder whole.
    QCOMPARE(QDir(inUso).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("importazione.mdb")});
    QCOMPARE(QDir(altro).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("importazione.mdb")});
    // The surviving folders do not appear because contenuto lists files only.
    QCOMPARE(contenuto(cartella),
             (QStringList{QStringLiteral("Offertix-Access.mdb"), QStringLiteral("Offertix.mdb")}));
#endif
}

void TestConversione::importatoreMancante_data() {
    QTest::addColumn<bool>("presente"); // a file that cannot be run, or none
    QTest::addColumn<QString>("motivo");
    // The system's English wording for the same error, which must not reach the user.
    QTest::addColumn<QString>("sistema");
    QTest::newRow("mancante") << false << "il file o la cartella non esiste"
                              << "No such file";
    QTest::newRow("non eseguibile") << true << "permesso negato"
                                    << "Permission denied";
}

// The importer cannot be started: the message says why, in Italian, and nothing changes.
void TestConversione::importatoreMancante() {
    QFETCH(bool, presente);
    QFETCH(QString, motivo);
    QFETCH(QString, sistema);
    QTemporaryDir cartella;
    // The fake importer lives in a folder of its own, so that it does not show up in the final
    // listing of the register's folder.
    QTemporaryDir altrove;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(percorso, Formato::Jet4, vecchioArchivio(Formato::Jet4)));
    const QByteArray prima = impronta(percorso);
    // This local hides the importatore() helper for the rest of the function, so prepara below
    // receives this path and not the real importer.
    const QString importatore = altrove.filePath(QStringLiteral("non-c-e"));
    if (presente) {
        QFile f(importatore);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        // Without any execute bit the start is refused even to root, so the row holds whoever runs
        // the tests.
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    FintiMessaggi messaggi;
    // The yes is still needed: the question comes first, and the failed start is reported as the
    // second text.
    messaggi.rispondi(true);
    QVERIFY(!Conversione::prepara(percorso, messaggi, importatore));
    QCOMPARE(messaggi.testi().size(), 2);
    QVERIFY2(messaggi.testi()[1].contains(QStringLiteral("non è partita")), qPrintable(messaggi.testi()[1]));
    QVERIFY2(messaggi.testi()[1].contains(motivo), qPrintable(messaggi.testi()[1]));
    QVERIFY2(!messaggi.testi()[1].contains(sistema), qPrintable(messaggi.testi()[1]));
    QCOMPARE(impronta(percorso), prima);
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("Offertix.mdb")});
}

#ifdef Q_OS_UNIX
// An importer that never ends on its own and leaves a mark when it is asked to stop.
QString importatoreSenzaFine(const QTemporaryDir& cartella) {
    const QString script = cartella.filePath(QStringLiteral("importatore-lento"));
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // On TERM the script writes a mark beside itself and exits with 143, that is 128 + 15, the
    // number of SIGTERM. The shell runs a trap only after the current command ends, so the short
    // sleeps keep the reaction quick.
    f.write("#!/bin/sh\n"
            "trap 'echo fermato > \"$0.fermato\"; exit 143' TERM\n"
            "while :; do sleep 0.05; done\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}
#endif

void TestConversione::annullata() {
#ifndef Q_OS_UNIX
    QSKIP("the slow importer is a shell script");
#else
    QTemporaryDir programma; // where the slow importer lives, apart from the register's folder
    const QString lento = importatoreSenzaFine(programma);
    QVERIFY(!lento.isEmpty());
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(percorso, Formato::Jet4, vecchioArchivio(Formato::Jet4)));
    const QByteArray prima = impronta(percorso);
    FintiMessaggi messaggi;
    messaggi.rispondi(true);
    QList<qint64> chiamate;
    QElapsedTimer orologio;
    orologio.start();
    // The callback asks for the stop by returning false once trascorsi reaches 300. The closing
    // call with -1 returns true, which by then changes nothing.
    QVERIFY(!Conversione::prepara(percorso, messaggi, lento, [&](qint64 trascorsi) {
        chiamate << trascorsi;
        return trascorsi < 300;
    }));
    // The script would loop for ever, so the limit of 5 seconds shows that prepara stopped it
    // instead of waiting.
    QVERIFY2(orologio.elapsed() < 5000, "the stopped importer was waited for to the end");
    // At least one call below 300, the one that cancels, and the closing -1: for instance 100,
    // 310, -1. The check also protects the index size() - 2 below.
    QVERIFY(chiamate.size() >= 3);
    QCOMPARE(chiamate.last(), qint64(-1)); // the window goes before the message
    // The call before the closing one is the one that returned false: no further progress call
    // follows a cancellation.
    QVERIFY(chiamate[chiamate.size() - 2] >= 300);
    QVERIFY(QFile::exists(lento + QStringLiteral(".fermato"))); // ended with SIGTERM, which it cleans up on
    const QStringList testi = messaggi.testi();
    QCOMPARE(testi.size(), 2);
    QCOMPARE(
        testi[1],
        QStringLiteral("La conversione di Offertix.mdb è stata annullata. Offertix.mdb è rimasto com'era e "
                       "il programma si chiude."));
    QCOMPARE(impronta(percorso), prima);
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("Offertix.mdb")});
#endif
}

void TestConversione::attesaFinoAllaFine() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(percorso, Formato::Jet4, vecchioArchivio(Formato::Jet4)));
    FintiMessaggi messaggi;
    messaggi.rispondi(true);
    QList<qint64> chiamate;
    // The callback never cancels, so the real importer runs to its end; the closing -1 must come
    // on this path too.
    QVERIFY(Conversione::prepara(percorso, messaggi, importatore(), [&](qint64 trascorsi) {
        chiamate << trascorsi;
        return true;
    }));
    // Must come before last(), which requires a list that is not empty.
    QVERIFY(!chiamate.isEmpty());
    QCOMPARE(chiamate.last(), qint64(-1));
    QCOMPARE(messaggi.testi().size(), 2);
    QVERIFY2(messaggi.testi()[1].contains(QStringLiteral("conservato come Offertix-Access.mdb")),
             qPrintable(messaggi.testi()[1]));
    QCOMPARE(contenuto(cartella),
             (QStringList{QStringLiteral("Offertix-Access.mdb"), QStringLiteral("Offertix.mdb")}));
}

// Provides a main with a QCoreApplication, so the tests need no display. The moc file is included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestConversione)
#include "test_conversione.moc"
