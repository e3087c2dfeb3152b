// SQLite keeps no count of its memory in a process that opens the register: the count takes a
// process-wide mutex at every allocation, on which the opening and the list read aside would
// wait. The case is the process's first use of SQLite, as the program's opening is, so it has
// an executable of its own. With the count kept, a register open with its list read aside has
// a few hundred kilobytes counted; without it, nothing is.

#include "store/apertura.h"
#include "store/archivio.h"
#include "store/motorefile.h"

#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace offertix;

class TestMemoriaSqlite : public QObject {
    Q_OBJECT
private slots:
    void nessunContoAperto();
};

void TestMemoriaSqlite::nessunContoAperto() {
    // Only a build that reaches SQLite itself configures it before its first use.
    if (!MotoreFile::letturaDiretta())
        QSKIP("questa build non configura SQLite: il conto della memoria resta il suo "
              "(OFFERTIX_SQLITE_DIRETTO spento)");
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    for (auto verifica : {Archivio::Verifica::Subito, Archivio::Verifica::InDisparte}) {
        auto apertura = Apertura::apri(percorso, 10000, nullptr, verifica);
        QVERIFY2(apertura.ok(), qPrintable(apertura.errore()));
        QVERIFY(apertura->get()->archivio().salvaRiga(Foglio::Costi, 1, {{QStringLiteral("v1"), 2.0}}).ok());
        QCOMPARE(sqlite3_memory_used(), sqlite3_int64(0));
        QCOMPARE(sqlite3_memory_highwater(0), sqlite3_int64(0));
    }
}

QTEST_GUILESS_MAIN(TestMemoriaSqlite)
#include "test_memoriasqlite.moc"
