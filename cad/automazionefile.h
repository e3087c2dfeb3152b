#pragma once
// AutomazioneFile: the automation chain served by a part file (STEP, IGES, BREP) in place of
// a running CAD application. The file is read once, at the first attach, by offertix-parte
// (Open CASCADE in a process of its own, stopped at a time limit and held to a memory limit),
// and every later step is served from what it read: the file's solids are listed (solidi),
// each one or all of them together can be chosen (solido), and the first solid in the
// file's order is the first model; volumes in m3, areas in m2. A file that cannot be read
// fails the attach, and the attach message names the file and the reason, once: a button
// that reads twice from a bad file tells it a single time. While the reader runs, the
// windows keep painting, the user's input waits (Attesa) except in the progress window, whose
// "Annulla" ends the reader at once and fails the attach with nothing told (annullata()).

#include "cad/automazione.h"
#include "cad/esecuzionelettore.h"

#include <QString>
#include <chrono>
#include <optional>
#include <vector>

namespace offertix::cad {

class Avanzamento;

class AutomazioneFile : public Automazione {
public:
    // lettore: the offertix-parte executable. limite: the longest a reading may take; by
    // default it grows with the file's size (a large STEP takes minutes). memoria: the most
    // address space the reader may take, in bytes; by default memoriaPredefinita().
    AutomazioneFile(QString file, QString lettore, std::optional<std::chrono::milliseconds> limite = {},
                    std::optional<quint64> memoria = {});
    ~AutomazioneFile() override;
    AutomazioneFile(const AutomazioneFile&) = delete;
    AutomazioneFile& operator=(const AutomazioneFile&) = delete;

    // The time limit for a file of that many bytes, as for every part reading
    // (EsecuzioneLettore::limitePer).
    static std::chrono::milliseconds limitePer(qint64 byte);
    // EsecuzioneLettore::memoriaPredefinita().
    static quint64 memoriaPredefinita();

    // The window shown while the file is read; none by default. Not owned.
    void impostaAvanzamento(Avanzamento* avanzamento) { m_avanzamento = avanzamento; }

    QString applicazione() const override;
    QString avvisoCollegamento() override;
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
    std::vector<std::optional<double>> aree(Oggetto facce, qint32 n) override;
    std::optional<std::vector<Solido>> solidi(Oggetto documento) override;
    std::optional<Oggetto> solido(Oggetto documento, qint32 indice) override;
    bool elencaSolidi() const override { return true; }
    bool annullata() const override { return m_annullata; }

    // The reason the file could not be read (empty before the reading or after success).
    QString errore() const { return m_errore; }
    // The length unit the file declares, as it names it ("millimetre", "inch"; may be empty).
    QString unita() const { return m_unita; }

private:
    struct SolidoFile {
        Solido misure;
        double volumeMm3 = 0;
        std::vector<std::optional<double>> areeMm2;
    };

    void leggi();
    bool interpreta(const QList<QByteArray>& righe);
    // 0: every solid together; i: the i-th. nullopt: no such solid.
    std::optional<double> volumeMm3(qint32 indice) const;
    const std::vector<std::optional<double>>* areeMm2(qint32 indice);

    QString m_file;
    EsecuzioneLettore m_esecuzione;
    Avanzamento* m_avanzamento = nullptr;
    bool m_annullata = false;
    bool m_letto = false;
    bool m_avvisato = false;
    QString m_errore;
    QString m_unita;
    std::vector<SolidoFile> m_solidi;
    std::vector<std::optional<double>> m_tutteMm2; // every solid's faces, built when asked
};

} // namespace offertix::cad
