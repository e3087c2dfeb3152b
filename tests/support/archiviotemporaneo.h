#pragma once
// ArchivioTemporaneo: a fresh register for one test, with helpers to look at it directly, past
// the Archivio. A database file in a temporary folder; or, when the environment says
// OFFERTIX_PROVA_ARCHIVIO=server, a schema of its own on the PostgreSQL server that
// OFFERTIX_PROVA_PG names (scripts/postgres-prova.sh makes one), dropped afterwards.
//
// The rule for a test that needs the server when none is named: registered in CTest for the
// server (OFFERTIX_SERVER_RICHIESTO=1 in its environment) it fails; run by hand it is skipped
// with the reason. OFFERTIX_RICHIEDI_SERVER() in initTestCase applies it.

#include "store/archivio.h"

#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace offertix {

class ArchivioTemporaneo {
public:
    // attesaMs: how long a write waits for another program holding the file.
    explicit ArchivioTemporaneo(int attesaMs = 10000);
    ~ArchivioTemporaneo();

    // Whether the tests of this run go to the server.
    static bool suServer();
    // Empty when the store the run asks for is there; else why not.
    static QString senzaServer();
    // Whether a missing server fails the test (under CTest) instead of skipping it.
    static bool serverObbligatorio();

    Archivio& archivio() { return *m_archivio; }
    // The file's path; on the server the libpq string that reaches this test's schema.
    QString percorso() const;
    QString cartella() const { return m_cartella.path(); }

    // Runs a statement on the register through a connection of its own (for set-up and
    // checks); the first column of every row comes back. Written as for SQLite: on the server
    // the helper translates it (rowid is the order column, REAL double precision).
    QVariantList sql(const QString& istruzione, const QVariantList& valori = {}) const;
    int righe(const QString& tabella) const;

    // Closes and reopens the Archivio (what a restart of the program does).
    void riapri();

private:
    QTemporaryDir m_cartella;
    std::unique_ptr<Archivio> m_archivio;
    int m_attesaMs;
    QString m_schema; // on the server
};

} // namespace offertix

#define OFFERTIX_RICHIEDI_SERVER()                                                                           \
    do {                                                                                                     \
        const QString mancante = offertix::ArchivioTemporaneo::senzaServer();                                \
        if (!mancante.isEmpty()) {                                                                           \
            if (offertix::ArchivioTemporaneo::serverObbligatorio())                                          \
                QFAIL(qPrintable(mancante));                                                                 \
            QSKIP(qPrintable(mancante));                                                                     \
        }                                                                                                    \
    } while (false)

// A case about the SQLite file itself (its bytes, pragmas, triggers): skipped on the server.
#define OFFERTIX_SOLO_FILE()                                                                                 \
    do {                                                                                                     \
        if (offertix::ArchivioTemporaneo::suServer())                                                        \
            QSKIP("riguarda il file SQLite, non il server");                                                 \
    } while (false)
