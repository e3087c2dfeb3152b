#pragma once
// Esito<T>: the result of an operation, or the Italian text that says why it failed.
// Errors are values here: no exception crosses a slot.

#include <QString>
#include <optional>
#include <utility>

namespace offertix {

struct Errore {
    QString testo;
};

template <class T> class [[nodiscard]] Esito {
public:
    Esito(T valore) : m_valore(std::move(valore)) {}
    Esito(Errore errore) : m_errore(std::move(errore.testo)) {}

    bool ok() const { return m_valore.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& valore() const& { return *m_valore; }
    T&& valore() && { return std::move(*m_valore); }
    const T& operator*() const& { return *m_valore; }
    const T* operator->() const { return &*m_valore; }
    const QString& errore() const { return m_errore; }

private:
    std::optional<T> m_valore;
    QString m_errore;
};

template <> class [[nodiscard]] Esito<void> {
public:
    Esito() = default;
    Esito(Errore errore) : m_ok(false), m_errore(std::move(errore.testo)) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return ok(); }
    const QString& errore() const { return m_errore; }

private:
    bool m_ok = true;
    QString m_errore;
};

} // namespace offertix
