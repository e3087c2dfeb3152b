#include "register/scrittoreexcel.h"

#include "register/scrittorexlsx.h"

#include <list>

namespace offertix {

namespace {

// The library's file as the system's loader finds it.
QString libreriaPredefinita() {
#ifdef Q_OS_WIN
    return QStringLiteral("xlsxwriter");
#else
    return QStringLiteral("libxlsxwriter.so.4");
#endif
}

} // namespace

Esito<std::unique_ptr<ScrittoreExcel>> ScrittoreExcel::crea(const QString& libreria) {
    // The system's libraries are loaded and resolved once for the process.
    static const Esito<ScrittoreXlsx::Funzioni> predefinite =
        ScrittoreXlsx::Funzioni::caricaDa(libreriaPredefinita());
    const ScrittoreXlsx::Funzioni* x = nullptr;
    if (libreria.isEmpty()) {
        if (!predefinite)
            return Errore{predefinite.errore()};
        x = &*predefinite;
    } else {
        // A library named by the caller: loaded on its own, and kept for the process as every
        // loaded library is.
        static std::list<ScrittoreXlsx::Funzioni> altre;
        auto f = ScrittoreXlsx::Funzioni::caricaDa(libreria);
        if (!f)
            return Errore{f.errore()};
        x = &altre.emplace_back(*f);
    }
    const auto zip = LettoreZip::carica();
    if (!zip)
        return Errore{zip.errore()};
    return std::unique_ptr<ScrittoreExcel>(std::make_unique<ScrittoreXlsx>(*x, **zip));
}

} // namespace offertix
