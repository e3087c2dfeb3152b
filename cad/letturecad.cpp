#include "cad/letturecad.h"

#include "cad/automazione.h"
#include "cad/scelta.h"
#include "core/messaggi.h"

#include <QCursor>
#include <QGuiApplication>
#include <functional>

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

// The body a reading measures, or why there is none to measure.
struct Scelto {
    std::optional<cad::Oggetto> corpo;
    bool fermo = false; // nothing is to be written
    QString avviso;     // what to tell the user, once the hourglass is gone
};

// Shows the default pointer while the user chooses.
class SenzaClessidra {
public:
    SenzaClessidra()
        : m_attiva(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
                   QGuiApplication::overrideCursor() != nullptr) {
        if (m_attiva)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~SenzaClessidra() {
        if (m_attiva)
            QGuiApplication::restoreOverrideCursor();
    }
    SenzaClessidra(const SenzaClessidra&) = delete;
    SenzaClessidra& operator=(const SenzaClessidra&) = delete;

private:
    bool m_attiva;
};

// The active document's body, each object kept for release: without a choice, its first
// model's; with one, the solid the document lists, or the one the user picks.
Scelto corpo(cad::Automazione& cad, Rilasci& rilasci, cad::Oggetto applicazione, cad::Scelta* scelta) {
    const bool elenca = scelta && cad.elencaSolidi();
    const auto documento = rilasci.tieni(cad.documentoAttivo(applicazione));
    if (!documento) {
        if (elenca && !cad.persa())
            return {std::nullopt, true, QStringLiteral("%1 non ha un documento attivo !").arg(cad.applicazione())};
        return {};
    }
    if (elenca) {
        if (const auto elenco = cad.solidi(*documento)) {
            if (elenco->empty())
                return {std::nullopt, true,
                        QStringLiteral("Il documento attivo di %1 non contiene un solido !").arg(cad.applicazione())};
            for (const cad::Solido& s : *elenco) {
                if (!s.guasto.isEmpty())
                    return {std::nullopt, true,
                            QStringLiteral("Il solido %1 di %2 non si può misurare: %3 !")
                                .arg(s.nome, cad.applicazione(), s.guasto)};
            }
            qint32 indice = 1;
            if (elenco->size() > 1) {
                SenzaClessidra freccia;
                const auto scelto = scelta->scegli(*elenco);
                if (!scelto)
                    return {std::nullopt, true, QString()};
                indice = *scelto;
            }
            const auto modello = rilasci.tieni(cad.solido(*documento, indice));
            if (!modello)
                return {};
            return {rilasci.tieni(cad.corpo(*modello)), false, QString()};
        }
    }
    const auto modello = rilasci.tieni(cad.modelli(*documento, 1));
    if (!modello)
        return {};
    return {rilasci.tieni(cad.corpo(*modello)), false, QString()};
}

// A reading over the chosen body; misura(corpo) gives its value in the chain's units.
std::optional<double> leggi(cad::Automazione& cad, Messaggi& messaggi, cad::Scelta* scelta,
                            const std::function<double(Rilasci&, cad::Oggetto)>& misura) {
    const auto applicazione = collega(cad, messaggi);
    if (!applicazione)
        return cad.annullata() ? std::nullopt : std::optional(0.0);
    double x = 0;
    bool perso = false;
    Scelto scelto;
    {
        Clessidra clessidra;
        Rilasci rilasci(cad);
        rilasci.tieni(applicazione);
        scelto = corpo(cad, rilasci, *applicazione, scelta);
        if (scelto.corpo)
            x = misura(rilasci, *scelto.corpo);
        // Judged before the releases: a link lost while letting go has lost nothing read.
        perso = cad.persa();
    }
    if (perso)
        return perdita(cad, messaggi);
    if (!scelto.avviso.isEmpty())
        messaggi.avvisa(scelto.avviso);
    if (scelto.fermo)
        return std::nullopt;
    return x;
}

double volume(cad::Automazione& cad, Rilasci&, cad::Oggetto corpo) {
    return cad.volume(corpo).value_or(0) * 1000;
}

double superficie(cad::Automazione& cad, Rilasci& rilasci, cad::Oggetto corpo) {
    double s = 0;
    if (const auto facce = rilasci.tieni(cad.facce(corpo, 1))) {
        if (const auto n = cad.conta(*facce)) {
            for (const auto& a : cad.aree(*facce, *n)) {
                if (a)
                    s = (*a * 100) + s;
            }
        }
    }
    return (s * 60) / 100;
}

std::optional<double> leggiVolume(cad::Automazione& cad, Messaggi& messaggi, cad::Scelta* scelta) {
    return leggi(cad, messaggi, scelta, [&](Rilasci& r, cad::Oggetto c) { return volume(cad, r, c); });
}

std::optional<double> leggiSuperficie(cad::Automazione& cad, Messaggi& messaggi, cad::Scelta* scelta) {
    return leggi(cad, messaggi, scelta, [&](Rilasci& r, cad::Oggetto c) { return superficie(cad, r, c); });
}

} // namespace

double LeggiVolume(cad::Automazione& cad, Messaggi& messaggi) {
    return leggiVolume(cad, messaggi, nullptr).value_or(0);
}

double LeggiSuperficie(cad::Automazione& cad, Messaggi& messaggi) {
    return leggiSuperficie(cad, messaggi, nullptr).value_or(0);
}

std::optional<double> LeggiVolume(cad::Automazione& cad, Messaggi& messaggi, cad::Scelta& scelta) {
    return leggiVolume(cad, messaggi, &scelta);
}

std::optional<double> LeggiSuperficie(cad::Automazione& cad, Messaggi& messaggi, cad::Scelta& scelta) {
    return leggiSuperficie(cad, messaggi, &scelta);
}

} // namespace offertix
