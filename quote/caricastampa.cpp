#include "quote/caricastampa.h"

#include "core/libreriacaricata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace offertix::ModuloStampa {

namespace {

#if !defined(Q_OS_WIN)
const char* const NomeModulo = "offertix-stampa.so";

struct Stato {
    QString file;
    std::unique_ptr<LibreriaCaricata> libreria; // set once loaded whole
    FunzioniStampa funzioni;
};

Stato& stato() {
    static Stato s;
    return s;
}
#endif

} // namespace

QString moduloDelProgramma() {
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

void usaModulo(const QString& file) {
#if defined(Q_OS_WIN)
    Q_UNUSED(file);
#else
    if (!stato().libreria)
        stato().file = file;
#endif
}

Esito<const FunzioniStampa*> funzioni() {
#if defined(Q_OS_WIN)
    static const FunzioniStampa linkate = [] {
        FunzioniStampa f;
#define OFFERTIX_LINKA_STAMPA(tipo, nome, argomenti) f.nome = &::nome;
        OFFERTIX_FUNZIONI_STAMPA(OFFERTIX_LINKA_STAMPA)
#undef OFFERTIX_LINKA_STAMPA
        return f;
    }();
    return &linkate;
#else
    Stato& s = stato();
    if (s.libreria)
        return &s.funzioni;
    if (s.file.isEmpty())
        s.file = moduloDelProgramma();
    auto libreria = std::make_unique<LibreriaCaricata>(QDir::toNativeSeparators(s.file),
                                                       QStringLiteral("il modulo di stampa"), "offertix");
    if (const auto caricata = libreria->carica(); !caricata)
        return Errore{caricata.errore()};
    FunzioniStampa f;
#define OFFERTIX_PRENDI_STAMPA(tipo, nome, argomenti) libreria->prendi(f.nome, #nome);
    OFFERTIX_FUNZIONI_STAMPA(OFFERTIX_PRENDI_STAMPA)
#undef OFFERTIX_PRENDI_STAMPA
    if (const auto completa = libreria->completa(); !completa)
        return Errore{completa.errore()};
    s.funzioni = f;
    s.libreria = std::move(libreria);
    return &s.funzioni;
#endif
}

bool caricato() {
#if defined(Q_OS_WIN)
    return true;
#else
    return stato().libreria != nullptr;
#endif
}

} // namespace offertix::ModuloStampa
