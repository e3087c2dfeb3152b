#pragma once
// EsecuzioneLettore: one run of offertix-parte, as every part reading runs it: in a process of
// its own, stopped at a time limit and held to a memory limit (Open CASCADE can loop or grow
// without end on damaged input), with the windows painting meanwhile and the user's input
// held back (Attesa), except in the progress window, whose "Annulla" ends the reader at once.
// What went wrong comes back as the Italian reason the estimator is told: the reader did not
// start, ran out of time or memory, broke off, or answered "errore <reason>".

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace offertix::cad {

class Attesa;
class Avanzamento;

struct RispostaLettore {
    QList<QByteArray> righe; // the answer's lines, its first line included; empty on failure
    int codice = 0;          // the reader's exit code
    QString errore;          // why there is no answer to read; empty when there is one
    bool annullata = false;  // stopped by the user (errore then says so)
};

class EsecuzioneLettore {
public:
    // lettore: the offertix-parte executable. limite: the longest a reading may take; by
    // default limitePer(the file's size). memoria: the most address space the reader may take,
    // in bytes; by default memoriaPredefinita().
    EsecuzioneLettore(QString lettore, std::optional<std::chrono::milliseconds> limite = {},
                      std::optional<quint64> memoria = {});
    ~EsecuzioneLettore();
    EsecuzioneLettore(const EsecuzioneLettore&) = delete;
    EsecuzioneLettore& operator=(const EsecuzioneLettore&) = delete;

    // Two minutes plus one second per MB, at most fifteen minutes (a sound 1 GB STEP reads in
    // about three).
    static std::chrono::milliseconds limitePer(qint64 byte);
    // Half of the machine's memory (MemTotal); 4 GiB when it cannot be told.
    static quint64 memoriaPredefinita();

    // The window shown while the file is read; none by default. Not owned.
    void impostaAvanzamento(Avanzamento* avanzamento) { m_avanzamento = avanzamento; }
    quint64 memoria() const { return m_memoria; }

    // Runs the reader with `argomenti` followed by `file`; `testata` is the first line its
    // answer must have (the answer's kind and version).
    RispostaLettore esegui(const QString& file, const QStringList& argomenti, const QByteArray& testata);

private:
    QString m_lettore;
    std::optional<std::chrono::milliseconds> m_limite;
    quint64 m_memoria;
    Avanzamento* m_avanzamento = nullptr;
    std::unique_ptr<Attesa> m_attesa;
};

} // namespace offertix::cad
