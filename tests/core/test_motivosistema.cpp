// A failed file operation is told in Italian: the texts Qt gives for real failures on this
// system are recognised, and an unknown text is passed on unchanged.

#include "core/motivosistema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <unistd.h>

using namespace offertix;

// Checks three routes to the Italian reasons: motivoFile on a QFile whose open has just failed,
// motivoDiSistema on an English system text, and motivoErrno on an error number. The first
// provokes its failures inside a temporary folder; the other two take fixed inputs, so a full disk
// is covered without filling one. The cases share no state and can run in any order.
class TestMotivoSistema : public QObject {
    Q_OBJECT

private slots:
    // Real failures, as the program meets them: the reason comes back in Italian.
    void fallimentiVeri() {
        QTemporaryDir cartella;
        QVERIFY(cartella.isValid());

        // WriteOnly would create a missing file but not its missing parent folder, so this open
        // fails.
        QFile assente(cartella.filePath(QStringLiteral("manca/x.pdf")));
        QVERIFY(!assente.open(QIODevice::WriteOnly));
        QCOMPARE(motivoFile(assente), QStringLiteral("il file o la cartella non esiste"));

        QFile cartellaComeFile(cartella.path());
        QVERIFY(!cartellaComeFile.open(QIODevice::WriteOnly));
        QCOMPARE(motivoFile(cartellaComeFile), QStringLiteral("è una cartella"));

        // Root bypasses permission bits, so the read-only file would open and the check would
        // fail.
        if (::geteuid() != 0) {
            QFile chiuso(cartella.filePath(QStringLiteral("chiuso")));
            // The first open creates the file; only then can its write permission be taken away.
            QVERIFY(chiuso.open(QIODevice::WriteOnly));
            chiuso.close();
            QVERIFY(chiuso.setPermissions(QFileDevice::ReadOwner));
            QVERIFY(!chiuso.open(QIODevice::WriteOnly));
            QCOMPARE(motivoFile(chiuso), QStringLiteral("permesso negato"));
        }
    }

    void testi_data() {
        QTest::addColumn<QString>("sistema");
        QTest::addColumn<QString>("italiano");
        QTest::newRow("pieno") << "No space left on device" << "il disco è pieno";
        QTest::newRow("quota") << "Disk quota exceeded" << "la quota del disco è esaurita";
        QTest::newRow("sola lettura") << "Read-only file system" << "il disco è di sola lettura";
        // A known reason at the end of the text replaces all of it, path included.
        QTest::newRow("in coda") << "Cannot create /x/y.pdf: Permission denied" << "permesso negato";
        QTest::newRow("sconosciuto") << "Something else entirely" << "Something else entirely";
        // Here the known reason is at the start, not the end, so nothing is translated.
        QTest::newRow("non in coda") << "Permission denied twice" << "Permission denied twice";
    }
    void testi() {
        QFETCH(QString, sistema);
        QFETCH(QString, italiano);
        QCOMPARE(motivoDiSistema(sistema), italiano);
    }

    void perCodice() {
        QCOMPARE(motivoErrno(ENOSPC), QStringLiteral("il disco è pieno"));
        QCOMPARE(motivoErrno(EROFS), QStringLiteral("il disco è di sola lettura"));
        // Only some text is required for this code, not a particular wording.
        QVERIFY(!motivoErrno(ECHILD).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMotivoSistema)
#include "test_motivosistema.moc"
