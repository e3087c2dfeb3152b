#include "tests/reliability/condizioni.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace offertix::Condizioni {

namespace {

// ---- the full disk inside SQLite's file layer ----

std::atomic<bool> pieno{false};
std::atomic<int> rifiuti{0};
sqlite3_vfs* reale = nullptr;
sqlite3_vfs guasto;

struct File {
    sqlite3_file base;
    sqlite3_file* vero; // the system VFS's file, in the memory right after this one
};

sqlite3_file* vero(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->vero;
}

int chiudi(sqlite3_file* f) {
    return vero(f)->pMethods->xClose(vero(f));
}
int leggi(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return vero(f)->pMethods->xRead(vero(f), b, n, o);
}
int scrivi(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    if (pieno) {
        sqlite3_int64 lunghezza = 0;
        if (vero(f)->pMethods->xFileSize(vero(f), &lunghezza) != SQLITE_OK || o + n > lunghezza) {
            ++rifiuti;
            return SQLITE_FULL;
        }
    }
    return vero(f)->pMethods->xWrite(vero(f), b, n, o);
}
int tronca(sqlite3_file* f, sqlite3_int64 n) {
    return vero(f)->pMethods->xTruncate(vero(f), n);
}
int sincronizza(sqlite3_file* f, int flag) {
    return vero(f)->pMethods->xSync(vero(f), flag);
}
int lunghezza(sqlite3_file* f, sqlite3_int64* n) {
    return vero(f)->pMethods->xFileSize(vero(f), n);
}
int blocca(sqlite3_file* f, int l) {
    return vero(f)->pMethods->xLock(vero(f), l);
}
int sblocca(sqlite3_file* f, int l) {
    return vero(f)->pMethods->xUnlock(vero(f), l);
}
int riservato(sqlite3_file* f, int* r) {
    return vero(f)->pMethods->xCheckReservedLock(vero(f), r);
}
int controllo(sqlite3_file* f, int op, void* a) {
    return vero(f)->pMethods->xFileControl(vero(f), op, a);
}
int settore(sqlite3_file* f) {
    return vero(f)->pMethods->xSectorSize(vero(f));
}
int caratteristiche(sqlite3_file* f) {
    return vero(f)->pMethods->xDeviceCharacteristics(vero(f));
}
int shmMappa(sqlite3_file* f, int i, int n, int b, void volatile** p) {
    return vero(f)->pMethods->xShmMap(vero(f), i, n, b, p);
}
int shmBlocca(sqlite3_file* f, int o, int n, int flag) {
    return vero(f)->pMethods->xShmLock(vero(f), o, n, flag);
}
void shmBarriera(sqlite3_file* f) {
    vero(f)->pMethods->xShmBarrier(vero(f));
}
int shmLibera(sqlite3_file* f, int elimina) {
    return vero(f)->pMethods->xShmUnmap(vero(f), elimina);
}
int prendi(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return vero(f)->pMethods->xFetch(vero(f), o, n, p);
}
int rendi(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return vero(f)->pMethods->xUnfetch(vero(f), o, p);
}

// One table of methods per version the system's files may have.
sqlite3_io_methods metodi[4];

void preparaMetodi() {
    for (int v = 1; v <= 3; ++v) {
        sqlite3_io_methods& m = metodi[v];
        m = sqlite3_io_methods{};
        m.iVersion = v;
        m.xClose = chiudi;
        m.xRead = leggi;
        m.xWrite = scrivi;
        m.xTruncate = tronca;
        m.xSync = sincronizza;
        m.xFileSize = lunghezza;
        m.xLock = blocca;
        m.xUnlock = sblocca;
        m.xCheckReservedLock = riservato;
        m.xFileControl = controllo;
        m.xSectorSize = settore;
        m.xDeviceCharacteristics = caratteristiche;
        if (v >= 2) {
            m.xShmMap = shmMappa;
            m.xShmLock = shmBlocca;
            m.xShmBarrier = shmBarriera;
            m.xShmUnmap = shmLibera;
        }
        if (v >= 3) {
            m.xFetch = prendi;
            m.xUnfetch = rendi;
        }
    }
}

int apri(sqlite3_vfs*, sqlite3_filename nome, sqlite3_file* f, int flag, int* flagUscita) {
    File* p = reinterpret_cast<File*>(f);
    p->vero = reinterpret_cast<sqlite3_file*>(p + 1);
    p->vero->pMethods = nullptr;
    const int rc = reale->xOpen(reale, nome, p->vero, flag, flagUscita);
    const sqlite3_io_methods* m = p->vero->pMethods;
    f->pMethods = m ? &metodi[qBound(1, m->iVersion, 3)] : nullptr;
    return rc;
}
int elimina(sqlite3_vfs*, const char* nome, int sincrono) {
    return reale->xDelete(reale, nome, sincrono);
}
int accesso(sqlite3_vfs*, const char* nome, int flag, int* r) {
    return reale->xAccess(reale, nome, flag, r);
}
int percorsoPieno(sqlite3_vfs*, const char* nome, int n, char* uscita) {
    return reale->xFullPathname(reale, nome, n, uscita);
}
int caso(sqlite3_vfs*, int n, char* uscita) {
    return reale->xRandomness(reale, n, uscita);
}
int dormi(sqlite3_vfs*, int us) {
    return reale->xSleep(reale, us);
}
int ora(sqlite3_vfs*, double* t) {
    return reale->xCurrentTime(reale, t);
}
int ultimoErrore(sqlite3_vfs*, int n, char* t) {
    return reale->xGetLastError(reale, n, t);
}
int ora64(sqlite3_vfs*, sqlite3_int64* t) {
    return reale->xCurrentTimeInt64(reale, t);
}

// Registered once, as the default, before the connections a test opens.
void installa() {
    if (reale)
        return;
    reale = sqlite3_vfs_find(nullptr);
    preparaMetodi();
    guasto = *reale; // the dynamic-library and system-call entries go straight through
    guasto.zName = "offertix-guasti";
    guasto.pNext = nullptr;
    guasto.szOsFile = int(sizeof(File)) + reale->szOsFile;
    guasto.xOpen = apri;
    guasto.xDelete = elimina;
    guasto.xAccess = accesso;
    guasto.xFullPathname = percorsoPieno;
    guasto.xRandomness = caso;
    guasto.xSleep = dormi;
    guasto.xCurrentTime = ora;
    guasto.xGetLastError = ultimoErrore;
    if (reale->iVersion >= 2)
        guasto.xCurrentTimeInt64 = ora64;
    sqlite3_vfs_register(&guasto, 1);
}

// ---- root and file permissions ----

// The effective capability to write whatever the permissions say, for this thread.
bool capacitaScrittura(bool attiva) {
    __user_cap_header_struct testa{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct dati[2]{};
    if (syscall(SYS_capget, &testa, dati) != 0)
        return false;
    const unsigned bit = 1u << (CAP_DAC_OVERRIDE % 32);
    __user_cap_data_struct& d = dati[CAP_DAC_OVERRIDE / 32];
    const bool era = (d.effective & bit) != 0;
    if (era == attiva)
        return false;
    if (attiva && !(d.permitted & bit))
        return false;
    d.effective = attiva ? (d.effective | bit) : (d.effective & ~bit);
    return syscall(SYS_capset, &testa, dati) == 0;
}

bool montaggi = false;

} // namespace

bool preparaMontaggi() {
    // Our mounts stay ours: nothing we mount propagates back to the system.
    montaggi = unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return montaggi;
}

bool montaggiPossibili() {
    return montaggi;
}

DiscoPieno::DiscoPieno() {
    installa();
    pieno = true;
}

DiscoPieno::~DiscoPieno() {
    pieno = false;
}

int DiscoPieno::rifiutate() {
    return rifiuti;
}

DiscoTmpfs::DiscoTmpfs(const QString& cartella, int kib) : m_cartella(cartella) {
    if (!montaggi) {
        m_errore = QStringLiteral("nessuno spazio di montaggio privato (serve CAP_SYS_ADMIN)");
        return;
    }
    const QByteArray opzioni = QByteArrayLiteral("size=") + QByteArray::number(kib) + "k,mode=0755";
    if (mount("tmpfs", QFile::encodeName(cartella).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              opzioni.constData()) != 0) {
        m_errore = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_montato = true;
}

DiscoTmpfs::~DiscoTmpfs() {
    if (m_montato)
        umount2(QFile::encodeName(m_cartella).constData(), MNT_DETACH);
}

bool DiscoTmpfs::riempi() {
    const QByteArray nome = QFile::encodeName(QDir(m_cartella).filePath(QStringLiteral("riempimento")));
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return false;
    // Large pieces, then single bytes: the last page of the file takes its last bytes too.
    const QByteArray pezzo(4096, 'x');
    bool riempito = false;
    for (int dimensione : {4096, 1}) {
        while (::write(fd, pezzo.constData(), size_t(dimensione)) == dimensione) {
        }
        riempito = errno == ENOSPC;
    }
    ::close(fd);
    return riempito;
}

SolaLettura::SolaLettura(const QString& percorso) : m_percorso(percorso) {
    struct stat s {};
    const QByteArray nome = QFile::encodeName(percorso);
    if (::stat(nome.constData(), &s) != 0)
        return;
    m_cartella = S_ISDIR(s.st_mode);
    m_modo = s.st_mode & 07777;
    ::chmod(nome.constData(), m_cartella ? 0555 : 0444);
    m_capacita = capacitaScrittura(false);
}

SolaLettura::~SolaLettura() {
    if (m_capacita)
        capacitaScrittura(true);
    ::chmod(QFile::encodeName(m_percorso).constData(), m_modo);
}

bool SolaLettura::efficace() const {
    if (m_cartella) {
        const QByteArray prova =
            QFile::encodeName(QDir(m_percorso).filePath(QStringLiteral("prova-scrittura")));
        const int fd = ::open(prova.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(prova.constData());
            return false;
        }
        return errno == EACCES || errno == EROFS;
    }
    const int fd = ::open(QFile::encodeName(m_percorso).constData(), O_WRONLY);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EROFS;
}

} // namespace offertix::Condizioni
