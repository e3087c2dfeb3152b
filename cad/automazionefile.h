#pragma once
// AutomazioneFile: the automation chain served by a part file (STEP, IGES, BREP) in place of
// a running CAD application. The file is read once, at the first attach, by offertix-parte
// (Open CASCADE in a process of its own, stopped at a time limit), and every later step is
// served from what it read: the first solid in the file's order is the first model, its
// volume in m3 and its faces' areas in m2. A file that cannot be read fails the attach, and
// the attach message names the file and the reason, once: a button that reads twice from a
// bad file tells it a single time. While the reader runs, the windows keep painting and the
// user's input waits (Attesa).

#include "cad/automazione.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace offertix::cad {

class Attesa;

class AutomazioneFile : public Automazione {
public:
    // lettore: the offertix-parte executable. limite: the longest a reading may take; by
    // default it grows with the file's size (a large STEP takes minutes).
    AutomazioneFile(QString file, QString lettore, std::optional<std::chrono::milliseconds> limite = {});
    ~AutomazioneFile() override;
    AutomazioneFile(const AutomazioneFile&) = delete;
    AutomazioneFile& operator=(const AutomazioneFile&) = delete;

    // The time limit for a file of that many bytes: two minutes, plus five seconds per MB.
    static std::chrono::milliseconds limitePer(qint64 byte);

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

    // The reason the file could not be read (empty before the reading or after success).
    QString errore() const { return m_errore; }
    // The length unit the file declares, as it names it ("millimetre", "inch"; may be empty).
    QString unita() const { return m_unita; }

private:
    void leggi();

    QString m_file;
    QString m_lettore;
    std::optional<std::chrono::milliseconds> m_limite;
    std::unique_ptr<Attesa> m_attesa;
    bool m_letto = false;
    bool m_avvisato = false;
    QString m_errore;
    QString m_unita;
    double m_volumeMm3 = 0;
    std::vector<std::optional<double>> m_areeMm2;
};

} // namespace offertix::cad
