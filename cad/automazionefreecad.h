#pragma once
// AutomazioneFreeCAD: the automation chain served by FreeCAD through the Offertix bridge
// (cad/freecad/, a FreeCAD add-on). Attaching is connecting to the bridge's local socket in
// the user's runtime folder: it never starts FreeCAD and never opens a file. Each step is
// one JSON request on its own line, answered on its own line; the objects are the bridge's
// handles, which belong to the connection, and letting go of the application closes it.
// Every wait for an answer has no time limit and holds the user's input back while the
// windows keep painting (Attesa). A connection that drops or answers out of turn makes
// that step and every later one fail, and the reading counts as lost (persa()). Volumes come in m3 and areas
// in m2.

#include "cad/automazione.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalSocket;

namespace offertix::cad {

class Attesa;

class AutomazioneFreeCAD : public Automazione {
public:
    // The bridge's socket in the user's runtime folder (see percorsoSocket()).
    AutomazioneFreeCAD();
    // The bridge's socket at the given path.
    explicit AutomazioneFreeCAD(QString percorso);
    ~AutomazioneFreeCAD() override;
    AutomazioneFreeCAD(const AutomazioneFreeCAD&) = delete;
    AutomazioneFreeCAD& operator=(const AutomazioneFreeCAD&) = delete;

    // $XDG_RUNTIME_DIR/offertix-freecad when that folder is the user's own and closed to
    // others, else offertix-freecad in the private folder offertix-<uid> of $TMPDIR (or
    // /tmp). nullopt when that folder exists but others could reach into it. The bridge
    // applies the same rule.
    static std::optional<QString> percorsoSocket();

    QString applicazione() const override;
    std::optional<Oggetto> collega() override;
    std::optional<Oggetto> documentoAttivo(Oggetto applicazione) override;
    std::optional<Oggetto> modelli(Oggetto documento, qint16 indice) override;
    std::optional<Oggetto> corpo(Oggetto modello) override;
    std::optional<double> volume(Oggetto corpo) override;
    std::optional<Oggetto> facce(Oggetto corpo, qint16 argomento) override;
    std::optional<qint32> conta(Oggetto facce) override;
    std::optional<Oggetto> faccia(Oggetto facce, qint32 indice) override;
    std::optional<double> area(Oggetto faccia) override;
    void rilascia(Oggetto oggetto) override;
    bool persa() const override;
    // Asks the faces in runs ("aree": take, area and release of each face of the run in one
    // request), sent ahead a window at a time; each face keeps its own outcome in the answer,
    // so a face that fails, or whose area fails, adds nothing and the others stand.
    std::vector<std::optional<double>> aree(Oggetto facce, qint32 n) override;
    // The solids the bridge lists: what is selected in FreeCAD, else what is visible, else
    // every model ("solidi"); and the model of one of them or of all together ("solido").
    std::optional<std::vector<Solido>> solidi(Oggetto documento) override;
    std::optional<Oggetto> solido(Oggetto documento, qint32 indice) override;
    bool elencaSolidi() const override { return true; }

    // Faces in one request (few enough that FreeCAD serves one in a few milliseconds, even
    // on curved faces), and how many requests may be on their way before the first answer
    // is read.
    static constexpr qsizetype areePerRichiesta = 32;
    static constexpr qsizetype finestra = 64;

private:
    struct Risposta {
        bool ok = false;
        std::optional<qint64> oggetto;
        std::optional<double> valore;
        std::optional<std::vector<std::optional<double>>> aree; // per face; nullopt where it failed
        std::optional<std::vector<Solido>> solidi;
    };
    using Richiesta = std::function<QByteArray(qint64 id)>;

    // Sends n requests (the i-th made by richiesta(i, id)) keeping up to `finestra` of them
    // in flight, and hands each answer to ricevi(i, answer) in order. Requests left
    // unanswered when the connection fails get a failed answer.
    void chiediMolti(qsizetype n, const std::function<QByteArray(qsizetype i, qint64 id)>& richiesta,
                     const std::function<void(qsizetype i, const Risposta&)>& ricevi);
    Risposta chiedi(const Richiesta& richiesta);
    std::optional<Oggetto> oggetto(const Risposta& r) const;
    // Appends the whole answers that have arrived, in order, up to `quante`; false when the
    // bridge broke the protocol (what came before the fault is still appended).
    bool leggiRisposte(qint64 primoId, qsizetype quante, std::vector<Risposta>& arrivate);
    void chiudi();

    std::optional<QString> m_percorso; // nullopt: the runtime folder's rule at each attach
    qsizetype m_rigaMassima;           // the longest answer line the current request may get
    std::unique_ptr<Attesa> m_attesa;
    std::unique_ptr<QLocalSocket> m_presa;
    QByteArray m_resto;
    std::optional<Oggetto> m_applicazione;
    qint64 m_prossimoId = 1;
    bool m_persa = false;
};

} // namespace offertix::cad
