#pragma once
// Selettore: the chain the sheets read through. It serves the CAD application's back end,
// except while a DaFile lives: then a part file serves every reading in its place, so a
// button's own steps run unchanged over the file (read once, however many readings the
// button makes). It also keeps the folder a part file was last taken from.

#include "cad/automazione.h"

#include <QString>
#include <memory>

namespace offertix::cad {

class AutomazioneFile;
class Avanzamento;

class Selettore : public Automazione {
public:
    // lettore: the offertix-parte executable that reads part files.
    Selettore(Automazione& applicazione, QString lettore);
    ~Selettore() override;
    Selettore(const Selettore&) = delete;
    Selettore& operator=(const Selettore&) = delete;

    // For its lifetime the readings come from the file.
    class DaFile {
    public:
        // avanzamento: the window shown while the file is read (none when nullptr).
        DaFile(Selettore& selettore, const QString& file, Avanzamento* avanzamento = nullptr);
        ~DaFile();
        DaFile(const DaFile&) = delete;
        DaFile& operator=(const DaFile&) = delete;

    private:
        Selettore& m_selettore;
    };

    QString cartella() const { return m_cartella; }
    void impostaCartella(const QString& cartella) { m_cartella = cartella; }

    QString applicazione() const override { return attuale().applicazione(); }
    QString avvisoCollegamento() override { return attuale().avvisoCollegamento(); }
    std::optional<Oggetto> collega() override { return attuale().collega(); }
    std::optional<Oggetto> documentoAttivo(Oggetto a) override { return attuale().documentoAttivo(a); }
    std::optional<Oggetto> modelli(Oggetto d, qint16 i) override { return attuale().modelli(d, i); }
    std::optional<Oggetto> corpo(Oggetto m) override { return attuale().corpo(m); }
    std::optional<double> volume(Oggetto c) override { return attuale().volume(c); }
    std::optional<Oggetto> facce(Oggetto c, qint16 a) override { return attuale().facce(c, a); }
    std::optional<qint32> conta(Oggetto f) override { return attuale().conta(f); }
    std::optional<Oggetto> faccia(Oggetto f, qint32 i) override { return attuale().faccia(f, i); }
    std::optional<double> area(Oggetto f) override { return attuale().area(f); }
    void rilascia(Oggetto o) override { attuale().rilascia(o); }
    std::vector<std::optional<double>> aree(Oggetto f, qint32 n) override { return attuale().aree(f, n); }
    bool persa() const override { return attuale().persa(); }
    std::optional<std::vector<Solido>> solidi(Oggetto d) override { return attuale().solidi(d); }
    std::optional<Oggetto> solido(Oggetto d, qint32 i) override { return attuale().solido(d, i); }
    bool elencaSolidi() const override { return attuale().elencaSolidi(); }
    bool annullata() const override { return attuale().annullata(); }

private:
    Automazione& attuale() const;

    Automazione& m_applicazione;
    QString m_lettore;
    QString m_cartella;
    std::unique_ptr<AutomazioneFile> m_file;
};

} // namespace offertix::cad
