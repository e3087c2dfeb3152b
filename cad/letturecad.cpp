#include "cad/letturecad.h"

#include "cad/automazione.h"
#include "core/messaggi.h"

#include <QCursor>
#include <QGuiApplication>

namespace offertix {

namespace {

// The hourglass, restored on every path out of a reading.
class Clessidra {
public:
    Clessidra() : m_attiva(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_attiva)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~Clessidra() {
        if (m_attiva)
            QGuiApplication::restoreOverrideCursor();
    }
    Clessidra(const Clessidra&) = delete;
    Clessidra& operator=(const Clessidra&) = delete;

private:
    bool m_attiva;
};

// Lets go of each object obtained, last first, whatever step failed.
class Rilasci {
public:
    explicit Rilasci(cad::Automazione& cad) : m_cad(cad) {}
    ~Rilasci() {
        for (auto it = m_oggetti.rbegin(); it != m_oggetti.rend(); ++it)
            m_cad.rilascia(*it);
    }
    std::optional<cad::Oggetto> tieni(std::optional<cad::Oggetto> o) {
        if (o)
            m_oggetti.push_back(*o);
        return o;
    }
    Rilasci(const Rilasci&) = delete;
    Rilasci& operator=(const Rilasci&) = delete;

private:
    cad::Automazione& m_cad;
    std::vector<cad::Oggetto> m_oggetti;
};

std::optional<cad::Oggetto> collega(cad::Automazione& cad, Messaggi& messaggi) {
    const auto applicazione = cad.collega();
    if (!applicazione) {
        const QString avviso = cad.avvisoCollegamento();
        if (!avviso.isEmpty())
            messaggi.avvisa(avviso);
    }
    return applicazione;
}

// An application lost half-way gives what a missing one gives: its message and 0, never
// the part of the reading done before the loss.
double perdita(cad::Automazione& cad, Messaggi& messaggi) {
    const QString avviso = cad.avvisoCollegamento();
    if (!avviso.isEmpty())
        messaggi.avvisa(avviso);
    return 0;
}

// The first model's body of the active document, each object kept for release.
std::optional<cad::Oggetto> corpo(cad::Automazione& cad, Rilasci& rilasci, cad::Oggetto applicazione) {
    const auto documento = rilasci.tieni(cad.documentoAttivo(applicazione));
    if (!documento)
        return std::nullopt;
    const auto modello = rilasci.tieni(cad.modelli(*documento, 1));
    if (!modello)
        return std::nullopt;
    return rilasci.tieni(cad.corpo(*modello));
}

} // namespace

double LeggiVolume(cad::Automazione& cad, Messaggi& messaggi) {
    const auto applicazione = collega(cad, messaggi);
    if (!applicazione)
        return 0;
    double v = 0;
    bool perso = false;
    {
        Clessidra clessidra;
        Rilasci rilasci(cad);
        rilasci.tieni(applicazione);
        if (const auto c = corpo(cad, rilasci, *applicazione))
            v = cad.volume(*c).value_or(0);
        // Judged before the releases: a link lost while letting go has lost nothing read.
        perso = cad.persa();
    }
    if (perso)
        return perdita(cad, messaggi);
    return v * 1000;
}

double LeggiSuperficie(cad::Automazione& cad, Messaggi& messaggi) {
    const auto applicazione = collega(cad, messaggi);
    if (!applicazione)
        return 0;
    double s = 0;
    bool perso = false;
    {
        Clessidra clessidra;
        Rilasci rilasci(cad);
        rilasci.tieni(applicazione);
        if (const auto c = corpo(cad, rilasci, *applicazione)) {
            if (const auto facce = rilasci.tieni(cad.facce(*c, 1))) {
                if (const auto n = cad.conta(*facce)) {
                    for (const auto& a : cad.aree(*facce, *n)) {
                        if (a)
                            s = (*a * 100) + s;
                    }
                }
            }
        }
        perso = cad.persa();
    }
    if (perso)
        return perdita(cad, messaggi);
    return (s * 60) / 100;
}

} // namespace offertix
