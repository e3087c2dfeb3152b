#include "core/motivosistema.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace offertix {

namespace {

struct Motivo {
    int codice;
    const char* sistema;  // as glibc and Qt write it in English
    const char* italiano;
};

// The reasons a user of files meets; glibc's texts, which Qt uses as well (Qt writes its own
// for EACCES, EMFILE, ENOENT and ENOSPC, with the same words).
constexpr Motivo motivi[] = {
    {EACCES, "Permission denied", "permesso negato"},
    {EPERM, "Operation not permitted", "operazione non permessa"},
    {ENOENT, "No such file or directory", "il file o la cartella non esiste"},
    {ENOSPC, "No space left on device", "il disco è pieno"},
#ifdef EDQUOT // not in the Windows C library
    {EDQUOT, "Disk quota exceeded", "la quota del disco è esaurita"},
#endif
    {EROFS, "Read-only file system", "il disco è di sola lettura"},
    {EEXIST, "File exists", "il file esiste già"},
    {EISDIR, "Is a directory", "è una cartella"},
    {ENOTDIR, "Not a directory", "una parte del percorso non è una cartella"},
    {EIO, "Input/output error", "errore di lettura o scrittura del disco"},
    {EMFILE, "Too many open files", "troppi file aperti"},
    {ENFILE, "Too many open files in system", "troppi file aperti nel sistema"},
    {ELOOP, "Too many levels of symbolic links", "troppi collegamenti simbolici"},
    {ENAMETOOLONG, "File name too long", "il nome del file è troppo lungo"},
    {EBUSY, "Device or resource busy", "il file è occupato"},
    {ETXTBSY, "Text file busy", "il file è occupato"},
    {EFBIG, "File too large", "il file è troppo grande"},
    {ENOMEM, "Cannot allocate memory", "memoria insufficiente"},
    {EXDEV, "Invalid cross-device link", "il file non si può spostare su un altro disco"},
    {ENOTEMPTY, "Directory not empty", "la cartella non è vuota"},
};

} // namespace

QString motivoErrno(int codice) {
    for (const Motivo& m : motivi) {
        if (m.codice == codice) {
            return QString::fromUtf8(m.italiano);
        }
    }
    return QString::fromLocal8Bit(std::strerror(codice));
}

QString motivoDiSistema(const QString& testo) {
    const QString t = testo.trimmed();
    for (const Motivo& m : motivi) {
        const QLatin1String sistema(m.sistema);
        if (t.compare(sistema, Qt::CaseInsensitive) == 0 ||
            t.endsWith(QLatin1String(": ") + sistema, Qt::CaseInsensitive)) {
            return QString::fromUtf8(m.italiano);
        }
    }
    return testo;
}

QString motivoFile(const QFileDevice& file) {
    return motivoDiSistema(file.errorString());
}

} // namespace offertix
