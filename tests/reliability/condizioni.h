#pragma once
// Condizioni: the faults a reliability test puts a database file under, each real to SQLite
// and undone when the object goes.
//
// - DiscoPieno: SQLite's own file layer (a VFS wrapped around the system's) refuses every
//   write that needs space the file does not have yet, as a full disk does, with SQLITE_FULL.
//   The journal of every transaction is such a write, so every store is refused.
// - DiscoTmpfs: a real full disk, a tmpfs of a few pages filled to its last byte; it needs a
//   mount namespace of the test's own (preparaMontaggi() in initMain) and says when it has none.
// - SolaLettura: a file or a folder made read-only. Run as root, the process's effective
//   capability to override file permissions is dropped meanwhile, so root is refused too.

#include <QString>

namespace offertix::Condizioni {

// Before any thread exists (a test's static initMain()): a private mount namespace, so that
// the test may mount file systems no one else sees. false when the system does not allow it.
bool preparaMontaggi();
bool montaggiPossibili();

class DiscoPieno {
public:
    DiscoPieno();
    ~DiscoPieno();
    DiscoPieno(const DiscoPieno&) = delete;
    DiscoPieno& operator=(const DiscoPieno&) = delete;
    // How many writes the full disk refused so far.
    static int rifiutate();
};

class DiscoTmpfs {
public:
    // Mounts a tmpfs of the given size on the (empty) folder.
    DiscoTmpfs(const QString& cartella, int kib);
    ~DiscoTmpfs();
    DiscoTmpfs(const DiscoTmpfs&) = delete;
    DiscoTmpfs& operator=(const DiscoTmpfs&) = delete;
    bool montato() const { return m_montato; }
    QString errore() const { return m_errore; }
    // Fills every free byte with the file "riempimento"; false when the disk did not fill.
    bool riempi();

private:
    QString m_cartella;
    bool m_montato = false;
    QString m_errore;
};

class SolaLettura {
public:
    // percorso is a file or a folder.
    explicit SolaLettura(const QString& percorso);
    ~SolaLettura();
    SolaLettura(const SolaLettura&) = delete;
    SolaLettura& operator=(const SolaLettura&) = delete;
    // true when a write really is refused now: a file cannot be opened for writing, a folder
    // takes no new file.
    bool efficace() const;

private:
    QString m_percorso;
    bool m_cartella = false;
    unsigned m_modo = 0;
    bool m_capacita = false; // the capability was dropped and is to be given back
};

} // namespace offertix::Condizioni
