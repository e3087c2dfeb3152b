#include "import/cartellaimportazione.h"

#include "core/motivosistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/file.h>
#endif

namespace offertix {

namespace {

// Every name this class makes in the folder; only these are ever removed. Archivio builds a
// missing file under "-nuovo" and renames it, SQLite keeps a journal beside each.
constexpr const char* Database = "importazione.mdb";
constexpr std::array<const char*, 4> Nomi = {"importazione.mdb", "importazione.mdb-journal",
                                             "importazione-nuovo.mdb", "importazione-nuovo.mdb-journal"};
// A file with no name that the file system cannot make is made under this prefix and
// unlinked at once; a kill in between leaves one, which the next run removes.
constexpr const char* PrefissoSenzaNome = "lettura-";

bool nostro(const char* nome) {
    for (const char* n : Nomi)
        if (std::strcmp(nome, n) == 0)
            return true;
    return std::strncmp(nome, PrefissoSenzaNome, std::strlen(PrefissoSenzaNome)) == 0 &&
           std::strlen(nome) == std::strlen(PrefissoSenzaNome) + 6;
}

#ifdef Q_OS_UNIX

// What a signal handler removes: fixed buffers, filled before the handler is in place, since a
// handler may only call what is async-signal-safe (unlink, rmdir).
constexpr size_t MisuraPercorso = 4096;
constexpr size_t Posti = Nomi.size() + 2; // the names, a file being unlinked, the folder
char daTogliere[Posti][MisuraPercorso];
volatile std::sig_atomic_t attiva = 0;
// The process that made the folder: a child between fork and exec inherits the handler, and
// must not remove what its parent is still writing.
volatile pid_t proprietario = 0;
constexpr int Segnali[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
struct sigaction precedenti[std::size(Segnali)];

extern "C" void togliESmetti(int segnale) {
    if (attiva && ::getpid() == proprietario) {
        for (size_t i = 0; i + 1 < Posti; ++i)
            if (daTogliere[i][0] != '\0')
                ::unlink(daTogliere[i]);
        ::rmdir(daTogliere[Posti - 1]);
    }
    // Ended as the signal would have ended it.
    std::signal(segnale, SIG_DFL);
    std::raise(segnale);
}

bool copia(char* dove, const QString& percorso) {
    const QByteArray nome = QFile::encodeName(percorso);
    if (size_t(nome.size()) >= MisuraPercorso)
        return false;
    std::memcpy(dove, nome.constData(), size_t(nome.size()) + 1);
    return true;
}

#endif

QString nomeBreve(const QString& percorso) {
    return QDir::toNativeSeparators(percorso);
}

} // namespace

QString CartellaImportazione::percorsoPer(const QString& destinazione) {
    const QFileInfo info(destinazione);
    return info.absoluteDir().filePath(QStringLiteral(".%1.importazione").arg(info.fileName()));
}

QString CartellaImportazione::database() const {
    return QDir(m_percorso).filePath(QString::fromLatin1(Database));
}

CartellaImportazione::CartellaImportazione(QString percorso, int descrittore, unsigned maschera)
    : m_percorso(std::move(percorso)), m_descrittore(descrittore), m_maschera(maschera) {}

#ifdef Q_OS_UNIX

namespace {

// The folder at percorso (made when crea) opened and locked, with what a killed earlier run
// left in it removed: its descriptor, or why not.
Esito<int> riserva(const QString& percorso, const QString& destinazione, bool crea) {
    const QByteArray nome = QFile::encodeName(percorso);
    const auto rifiuto = [&](const QString& perche) {
        return Errore{QStringLiteral("la cartella di lavoro %1 %2").arg(nomeBreve(percorso), perche)};
    };
    // A few tries: a run that ends just as this one starts removes the folder it had locked.
    for (int tentativo = 0; tentativo < 5; ++tentativo) {
        if (crea && ::mkdir(nome.constData(), 0700) != 0 && errno != EEXIST)
            return rifiuto(QStringLiteral("non si può creare (%1)").arg(motivoErrno(errno)));
        const int d = ::open(nome.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (d < 0) {
            if (errno == ENOENT && crea)
                continue;
            return rifiuto(errno == ELOOP || errno == ENOTDIR
                               ? QStringLiteral("c'è già e non è una cartella: va spostata altrove")
                               : QStringLiteral("non si può aprire (%1)").arg(motivoErrno(errno)));
        }
        struct stat suDisco {};
        struct stat aperta {};
        if (::fstat(d, &aperta) != 0 || aperta.st_uid != ::geteuid()) {
            ::close(d);
            return rifiuto(QStringLiteral("c'è già e appartiene a un altro utente: va spostata altrove"));
        }
        if (::flock(d, LOCK_EX | LOCK_NB) != 0) {
            ::close(d);
            if (errno == EWOULDBLOCK)
                return Errore{
                    QStringLiteral("un'altra importazione verso %1 è in corso").arg(nomeBreve(destinazione))};
            return rifiuto(QStringLiteral("non si può riservare (%1)").arg(motivoErrno(errno)));
        }
        // Locked, but maybe a folder that its run removed meanwhile: the name must still be it.
        if (::lstat(nome.constData(), &suDisco) != 0 || suDisco.st_ino != aperta.st_ino ||
            suDisco.st_dev != aperta.st_dev) {
            ::close(d);
            if (!crea)
                return rifiuto(QStringLiteral("non c'è più"));
            continue;
        }
        ::fchmod(d, 0700);
        // Whatever a killed earlier run left: its names only.
        if (const int copiaD = ::dup(d); copiaD >= 0) {
            if (DIR* elenco = ::fdopendir(copiaD)) {
                while (const dirent* voce = ::readdir(elenco))
                    if (nostro(voce->d_name))
                        ::unlinkat(d, voce->d_name, 0);
                ::closedir(elenco);
            } else {
                ::close(copiaD);
            }
        }
        return d;
    }
    return rifiuto(QStringLiteral("non si può riservare: un'altra importazione la toglie e la rifà"));
}

} // namespace

void CartellaImportazione::togliAvanzi(const QString& cartella, const QString& modello) {
    const QDir dove(cartella);
    const QStringList trovate =
        dove.entryList({QStringLiteral(".%1.importazione").arg(modello)},
                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& nome : trovate) {
        const QString percorso = dove.filePath(nome);
        // Locked: an import that is running. Not locked: one that was killed.
        const auto d = riserva(percorso, percorso, false);
        if (!d)
            continue;
        ::rmdir(QFile::encodeName(percorso).constData());
        ::close(*d);
    }
}

Esito<std::unique_ptr<CartellaImportazione>> CartellaImportazione::prepara(const QString& destinazione) {
    const QString percorso = percorsoPer(destinazione);
    const QByteArray nome = QFile::encodeName(percorso);
    if (attiva)
        return Errore{QStringLiteral("un'importazione è già in corso in questo programma")};
    const auto rifiuto = [&](const QString& perche) {
        return Errore{QStringLiteral("la cartella di lavoro %1 %2").arg(nomeBreve(percorso), perche)};
    };
    const auto riservata = riserva(percorso, destinazione, true);
    if (!riservata)
        return Errore{riservata.errore()};
    const int d = *riservata;
    bool copiati = copia(daTogliere[Posti - 1], percorso);
    for (size_t i = 0; i < Nomi.size(); ++i)
        copiati = copiati && copia(daTogliere[i], QDir(percorso).filePath(QString::fromLatin1(Nomi[i])));
    daTogliere[Posti - 2][0] = '\0';
    if (!copiati) {
        ::close(d);
        ::rmdir(nome.constData());
        return rifiuto(QStringLiteral("ha un percorso troppo lungo"));
    }
    // Files made from here on are the owner's only.
    std::unique_ptr<CartellaImportazione> c(new CartellaImportazione(percorso, d, unsigned(::umask(077))));
    proprietario = ::getpid();
    attiva = 1;
    for (size_t i = 0; i < std::size(Segnali); ++i) {
        struct sigaction azione {};
        azione.sa_handler = togliESmetti;
        sigemptyset(&azione.sa_mask);
        for (int s : Segnali)
            sigaddset(&azione.sa_mask, s);
        ::sigaction(Segnali[i], &azione, &precedenti[i]);
    }
    return c;
}

Esito<int> CartellaImportazione::fileSenzaNome() {
    const QByteArray cartella = QFile::encodeName(m_percorso);
#ifdef O_TMPFILE
    const int f = ::open(cartella.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (f >= 0)
        return f;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return Errore{motivoErrno(errno)};
#endif
    // A file system without unnamed files: a name, unlinked at once.
    QByteArray modello = cartella + '/' + PrefissoSenzaNome + "XXXXXX";
    const int g = ::mkostemp(modello.data(), O_CLOEXEC);
    if (g < 0)
        return Errore{motivoErrno(errno)};
    copia(daTogliere[Posti - 2], QFile::decodeName(modello));
    ::unlink(modello.constData());
    daTogliere[Posti - 2][0] = '\0';
    ::fchmod(g, 0600);
    return g;
}

Esito<void> CartellaImportazione::mettiAlPosto(const QString& destinazione) {
    const QByteArray da = QFile::encodeName(database());
    const QByteArray a = QFile::encodeName(destinazione);
    // The mode SQLite gives a file it creates for the user.
    ::chmod(da.constData(), 0644 & ~m_maschera);
    // A link never replaces a file: a target that appeared meanwhile stays as it is.
    if (::link(da.constData(), a.constData()) == 0) {
        ::unlink(da.constData());
        return {};
    }
    const int errore = errno;
    if (errore == EEXIST)
        return Errore{QStringLiteral("il file %1 esiste già: l'importazione non lo sovrascrive")
                          .arg(nomeBreve(destinazione))};
    // A file system without hard links (FAT): a rename, after checking the name is free.
    if (QFileInfo(destinazione).exists() || QFileInfo(destinazione).isSymLink())
        return Errore{QStringLiteral("il file %1 esiste già: l'importazione non lo sovrascrive")
                          .arg(nomeBreve(destinazione))};
    if (::rename(da.constData(), a.constData()) != 0)
        return Errore{QStringLiteral("il nuovo file non si è potuto mettere al suo posto come %1 (%2)")
                          .arg(nomeBreve(destinazione), motivoErrno(errno))};
    return {};
}

void CartellaImportazione::togli() {
    // The handlers go first: from here on the files are removed here.
    for (size_t i = 0; i < std::size(Segnali); ++i)
        ::sigaction(Segnali[i], &precedenti[i], nullptr);
    attiva = 0;
    for (const char* n : Nomi)
        ::unlinkat(m_descrittore, n, 0);
    ::rmdir(QFile::encodeName(m_percorso).constData());
    ::umask(mode_t(m_maschera));
    ::close(m_descrittore); // the lock goes with it
    m_descrittore = -1;
}

#else

// Elsewhere (Windows): the folder without a lock, the data under a name removed at the end.
Esito<std::unique_ptr<CartellaImportazione>> CartellaImportazione::prepara(const QString& destinazione) {
    const QString percorso = percorsoPer(destinazione);
    QDir().mkpath(percorso);
    if (!QFileInfo(percorso).isDir())
        return Errore{QStringLiteral("la cartella di lavoro %1 non si può creare").arg(nomeBreve(percorso))};
    for (const QString& voce : QDir(percorso).entryList(QDir::Files | QDir::Hidden))
        if (nostro(QFile::encodeName(voce).constData()))
            QFile::remove(QDir(percorso).filePath(voce));
    return std::unique_ptr<CartellaImportazione>(new CartellaImportazione(percorso, -1, 0));
}

void CartellaImportazione::togliAvanzi(const QString&, const QString&) {}

Esito<int> CartellaImportazione::fileSenzaNome() {
    return Errore{QStringLiteral("un file senza nome non si può creare su questo sistema")};
}

Esito<void> CartellaImportazione::mettiAlPosto(const QString& destinazione) {
    if (!QFile::rename(database(), destinazione))
        return Errore{QStringLiteral("il nuovo file non si è potuto mettere al suo posto come %1")
                          .arg(nomeBreve(destinazione))};
    return {};
}

void CartellaImportazione::togli() {
    for (const char* n : Nomi)
        QFile::remove(QDir(m_percorso).filePath(QString::fromLatin1(n)));
    QDir().rmdir(m_percorso);
}

#endif

CartellaImportazione::~CartellaImportazione() {
    togli();
}

} // namespace offertix
