/*
 * Forwards the steps of a reading to a second Automazione that is created from a shared library.
 * catena() stands in front of the forwarded calls: it loads the library at the first one, then
 * keeps either the chain or the reason it could not be had. The forwarding methods pass their
 * arguments through unchanged and turn a missing chain into an empty result. The application's
 * name, the solids flag and persa() are answered without causing a load.
 */
#include "cad/automazionedifferita.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace offertix::cad {

namespace {

const char* const NomeModulo = "offertix-freecad.so";

} // namespace

AutomazioneDifferita::AutomazioneDifferita(QString modulo) : m_modulo(std::move(modulo)) {}

AutomazioneDifferita::~AutomazioneDifferita() = default;

// With the program in /opt/prova/bin and no module beside it, the result is
// /opt/prova/lib/offertix/freecad/offertix-freecad.so. That second path is returned without
// checking that it exists: a missing file shows up later, when catena() tries to load it.
QString AutomazioneDifferita::moduloDelProgramma() {
    const QDir cartella(QCoreApplication::applicationDirPath());
    const QString accanto = cartella.filePath(QLatin1String(NomeModulo));
    if (QFileInfo::exists(accanto))
        return accanto;
    return QDir::cleanPath(
        cartella.filePath(QStringLiteral("../lib/offertix/freecad/") + QLatin1String(NomeModulo)));
}

// Three states: nothing set means not tried yet, m_catena set means loaded, m_motivo set means
// failed. The failure text is never empty, so it doubles as the flag that stops this object from
// trying again at every step.
Automazione* AutomazioneDifferita::catena() {
    if (m_catena || !m_motivo.isEmpty())
        return m_catena.get();
    // Never unloaded: the chain's code lives in it until the process ends.
    QLibrary modulo(m_modulo);
    using Crea = Automazione* (*)();
    // resolve() is tried only after a successful load, so a null pointer here covers both a file
    // that does not load and a module without the entry point.
    const auto crea =
        modulo.load() ? reinterpret_cast<Crea>(modulo.resolve(OFFERTIX_CATENA_FREECAD)) : nullptr;
    if (!crea) {
        m_motivo =
            QStringLiteral("Il collegamento a FreeCAD non si può avviare: il modulo %1 non si carica (%2).")
                .arg(QDir::toNativeSeparators(m_modulo), modulo.errorString());
        return nullptr;
    }
    m_catena.reset(crea());
    return m_catena.get();
}

QString AutomazioneDifferita::applicazione() const {
    // The name the chain gives, without loading it: a message may name the application
    // before any reading.
    return QStringLiteral("FreeCAD");
}

std::optional<Oggetto> AutomazioneDifferita::collega() {
    Automazione* c = catena();
    return c ? c->collega() : std::nullopt;
}

std::optional<Oggetto> AutomazioneDifferita::documentoAttivo(Oggetto applicazione) {
    Automazione* c = catena();
    return c ? c->documentoAttivo(applicazione) : std::nullopt;
}

std::optional<Oggetto> AutomazioneDifferita::modelli(Oggetto documento, qint16 indice) {
    Automazione* c = catena();
    return c ? c->modelli(documento, indice) : std::nullopt;
}

std::optional<Oggetto> AutomazioneDifferita::corpo(Oggetto modello) {
    Automazione* c = catena();
    return c ? c->corpo(modello) : std::nullopt;
}

std::optional<double> AutomazioneDifferita::volume(Oggetto corpo) {
    Automazione* c = catena();
    return c ? c->volume(corpo) : std::nullopt;
}

std::optional<Oggetto> AutomazioneDifferita::facce(Oggetto corpo, qint16 argomento) {
    Automazione* c = catena();
    return c ? c->facce(corpo, argomento) : std::nullopt;
}

std::optional<qint32> AutomazioneDifferita::conta(Oggetto facce) {
    Automazione* c = catena();
    return c ? c->conta(facce) : std::nullopt;
}

std::optional<Oggetto> AutomazioneDifferita::faccia(Oggetto facce, qint32 indice) {
    Automazione* c = catena();
    return c ? c->faccia(facce, indice) : std::nullopt;
}

std::optional<double> AutomazioneDifferita::area(Oggetto faccia) {
    Automazione* c = catena();
    return c ? c->area(faccia) : std::nullopt;
}

void AutomazioneDifferita::rilascia(Oggetto oggetto) {
    if (Automazione* c = catena())
        c->rilascia(oggetto);
}

std::vector<std::optional<double>> AutomazioneDifferita::aree(Oggetto facce, qint32 n) {
    if (Automazione* c = catena())
        return c->aree(facce, n);
    // One empty entry per face keeps the result's length at n, as with a chain. A negative n is
    // raised to 0 first, since as size_t it would become a huge length.
    return std::vector<std::optional<double>>(size_t(std::max(n, 0)));
}

std::optional<std::vector<Solido>> AutomazioneDifferita::solidi(Oggetto documento) {
    Automazione* c = catena();
    return c ? c->solidi(documento) : std::nullopt;
}

std::optional<Oggetto> AutomazioneDifferita::solido(Oggetto documento, qint32 indice) {
    Automazione* c = catena();
    return c ? c->solido(documento, indice) : std::nullopt;
}

bool AutomazioneDifferita::elencaSolidi() const {
    // The FreeCAD chain lists them; known without loading it.
    return true;
}

// Looks at m_catena directly: a chain that was never loaded has no link to lose, and asking must
// not load it.
bool AutomazioneDifferita::persa() const {
    return m_catena && m_catena->persa();
}

QString AutomazioneDifferita::avvisoCollegamento() {
    Automazione* c = catena();
    return c ? c->avvisoCollegamento() : m_motivo;
}

} // namespace offertix::cad
