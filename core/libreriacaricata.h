#pragma once
// LibreriaCaricata: a library loaded at run time, at the first use of what needs it, and the
// functions taken from it one by one, so that the program's start maps neither the library
// nor what it pulls in. Never unloaded: what was made with its functions lives on it.
//
// Promises: every reason is Italian and names the library ("<cosa> (<file>...)") and the
// package that holds it; a library that lacks a function is refused by the first one missing.

#include "core/esito.h"

#include <QLibrary>
#include <QString>
#include <type_traits>

namespace offertix {

class LibreriaCaricata {
public:
    // cosa names the library in a reason ("la libreria per i file Excel").
    LibreriaCaricata(QString file, QString cosa, const char* pacchetto)
        : m_libreria(file), m_file(std::move(file)), m_cosa(std::move(cosa)), m_pacchetto(pacchetto) {}
    LibreriaCaricata(const LibreriaCaricata&) = delete;
    LibreriaCaricata& operator=(const LibreriaCaricata&) = delete;

    Esito<void> carica() {
        if (m_libreria.load())
            return {};
        return Errore{QStringLiteral("%1 (%2, pacchetto %3) non si può caricare: %4")
                          .arg(m_cosa, m_file, QLatin1String(m_pacchetto), m_libreria.errorString())};
    }

    // The function of that name, into funzione (null when the library lacks it).
    template <class F> void prendi(F& funzione, const char* nome) {
        static_assert(std::is_pointer_v<F>);
        funzione = reinterpret_cast<F>(m_libreria.resolve(nome));
        if (!funzione && m_mancante.isEmpty())
            m_mancante = QLatin1String(nome);
    }

    // Whether every function asked for was there.
    Esito<void> completa() const {
        if (m_mancante.isEmpty())
            return {};
        return Errore{QStringLiteral("%1 (%2) non ha la funzione %3: il pacchetto %4 installato è troppo vecchio")
                          .arg(m_cosa, m_file, m_mancante, QLatin1String(m_pacchetto))};
    }

private:
    QLibrary m_libreria;
    QString m_file, m_cosa;
    const char* m_pacchetto;
    QString m_mancante;
};

} // namespace offertix
