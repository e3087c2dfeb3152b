/*
 * Fills a table of minizip function pointers from a shared library: caricaDa() loads and resolves
 * one by name or path, while carica() does it with the platform's default and shares that single
 * table.
 */
#include "register/lettorezip.h"

#include "core/libreriacaricata.h"

namespace offertix {

namespace {

QString libreriaPredefinita() {
#ifdef Q_OS_WIN
    return QStringLiteral("minizip");
#else
    return QStringLiteral("libminizip.so.1");
#endif
}

const char* const Pacchetto = "libminizip1";

} // namespace

Esito<LettoreZip> LettoreZip::caricaDa(const QString& libreria) {
    LibreriaCaricata l(libreria, QStringLiteral("la libreria per rileggere i file Excel"), Pacchetto);
    if (auto caricata = l.carica(); !caricata)
        return Errore{caricata.errore()};
    LettoreZip f{};
    l.prendi(f.unzOpen64, "unzOpen64");
    l.prendi(f.unzClose, "unzClose");
    l.prendi(f.unzGoToFirstFile, "unzGoToFirstFile");
    l.prendi(f.unzGoToNextFile, "unzGoToNextFile");
    l.prendi(f.unzGetCurrentFileInfo64, "unzGetCurrentFileInfo64");
    l.prendi(f.unzOpenCurrentFile, "unzOpenCurrentFile");
    l.prendi(f.unzReadCurrentFile, "unzReadCurrentFile");
    l.prendi(f.unzCloseCurrentFile, "unzCloseCurrentFile");
    // The lookups are judged together here, so a function added to the struct needs its prendi()
    // above this line.
    if (auto tutte = l.completa(); !tutte)
        return Errore{tutte.errore()};
    return f;
}

Esito<const LettoreZip*> LettoreZip::carica() {
    // A failure is kept as well: later calls return the same error without trying to load again.
    // The static also keeps the returned pointer valid after the call.
    static const Esito<LettoreZip> caricato = caricaDa(libreriaPredefinita());
    if (!caricato)
        return Errore{caricato.errore()};
    return &*caricato;
}

} // namespace offertix
