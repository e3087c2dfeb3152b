#pragma once
// ArchivioTemporaneo: a fresh database file in a temporary folder for one test, with helpers
// to look at the file directly, past the Archivio.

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

    Archivio& archivio() { return *m_archivio; }
    QString percorso() const;
    QString cartella() const { return m_cartella.path(); }

    // Runs a statement on the file through a connection of its own (for set-up and checks);
    // the first column of every row comes back.
    QVariantList sql(const QString& istruzione, const QVariantList& valori = {}) const;
    int righe(const QString& tabella) const;

    // Closes and reopens the Archivio (what a restart of the program does).
    void riapri();

private:
    QTemporaryDir m_cartella;
    std::unique_ptr<Archivio> m_archivio;
    int m_attesaMs;
};

} // namespace offertix
