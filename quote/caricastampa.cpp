// The loader of the print module (ModuloStampa::crea and its companions, modulostampa.h):
// offertix-stampa.so is loaded at the first print, preview or SVG logo, over LibreriaCaricata,
// and its one entry point gives the implementation.

#include "quote/modulostampa.h"

#include "core/libreriacaricata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace offertix {

namespace {

#if !defined(Q_OS_WIN)
const char* const NomeModulo = "offertix-stampa.so";

struct Stato {
    QString file;
    std::unique_ptr<LibreriaCaricata> libreria; // set once loaded whole
    const ModuloStampa* modulo = nullptr;
};

Stato& stato() {
    static Stato s;
    return s;
}
#endif

} // namespace

QString ModuloStampa::moduloDelProgramma() {
#if defined(Q_OS_WIN)
    return {};
#else
    const QDir cartella(QCoreApplication::applicationDirPath());
    const QString accanto = cartella.filePath(QLatin1String(NomeModulo));
    if (QFileInfo::exists(accanto))
        return accanto;
    const QString installato =
        QDir::cleanPath(cartella.filePath(QStringLiteral("../lib/offertix/stampa/") + QLatin1String(NomeModulo)));
#ifdef OFFERTIX_MODULO_STAMPA_COSTRUZIONE
    // A program of the build tree outside its app folder (a test, a benchmark).
    if (!QFileInfo::exists(installato) && QFileInfo::exists(QStringLiteral(OFFERTIX_MODULO_STAMPA_COSTRUZIONE)))
        return QStringLiteral(OFFERTIX_MODULO_STAMPA_COSTRUZIONE);
#endif
    return installato;
#endif
}

void ModuloStampa::usaModulo(const QString& file) {
#if defined(Q_OS_WIN)
    Q_UNUSED(file);
#else
    if (!stato().libreria)
        stato().file = file;
#endif
}

Esito<const ModuloStampa*> ModuloStampa::crea() {
#if defined(Q_OS_WIN)
    return offertix_modulo_stampa();
#else
    Stato& s = stato();
    if (s.modulo)
        return s.modulo;
    if (s.file.isEmpty())
        s.file = moduloDelProgramma();
    auto libreria = std::make_unique<LibreriaCaricata>(QDir::toNativeSeparators(s.file),
                                                       QStringLiteral("il modulo di stampa"), "offertix");
    if (const auto caricata = libreria->carica(); !caricata)
        return Errore{caricata.errore()};
    using Crea = decltype(&offertix_modulo_stampa);
    Crea crea = nullptr;
    libreria->prendi(crea, OFFERTIX_MODULO_STAMPA);
    if (const auto completa = libreria->completa(); !completa)
        return Errore{completa.errore()};
    s.modulo = crea();
    s.libreria = std::move(libreria);
    return s.modulo;
#endif
}

bool ModuloStampa::caricato() {
#if defined(Q_OS_WIN)
    return true;
#else
    return stato().modulo != nullptr;
#endif
}

} // namespace offertix
