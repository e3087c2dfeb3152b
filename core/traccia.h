#pragma once
// Traccia: the steps that made a calculation's amounts, recorded by the calculation itself as it
// computes them (Calcolo and Formula fill it), so the explanation cannot drift from the
// arithmetic. Each step is a left fold over its operands: the accumulator starts at 0, the first
// operand usually replaces it (Operazione::Inizio), and every later operand is applied with its
// own operation, in order, one double operation each. Evaluating the operands again in that
// order gives back the step's result bit for bit.
//
// An operand says where its value came from: a sheet field (and, when this calculation wrote
// it, the step that did), a rate of the parameter sheet, a reading of the CAD or of a part
// file, an amount another sheet published, a fixed factor, or an intermediate step.

#include <QList>
#include <QString>
#include <functional>

namespace offertix {

enum class Operazione { Inizio, Somma, Differenza, Prodotto, Quoziente };

struct Origine {
    enum class Tipo {
        Campo,      // a field of the sheet (nome: its objectName)
        Parametro,  // rate pN of the parameter sheet (parametro: N)
        Lettura,    // a CAD or part-file reading (nome: what was read)
        Pubblicato, // an amount another sheet published (nome: the member)
        Costante,   // a factor fixed in the calculation
        Passo,      // an intermediate amount of this calculation
    };
    Tipo tipo = Tipo::Costante;
    QString nome;
    int parametro = 0;
};

struct Operando {
    Operazione operazione = Operazione::Inizio; // how it joins the amount so far
    QString didascalia;
    double valore = 0;
    QString unita;
    Origine origine;
    int passo = -1; // the step of this calculation that computed it (a field it wrote, an intermediate)
};

struct Passo {
    QString campo;      // the field it wrote, or the member it published; empty for an intermediate amount
    QString didascalia; // the amount's caption
    QString formula;    // in words: "Vol fresato × Costo della fresatura"
    QString unita;
    QList<Operando> operandi;
    double risultato = 0;
};

class Traccia {
public:
    // How the sheet names a field («Vol calcolato» ("Sgrossatura", "Lavorazioni matrice")): the
    // very table its messages use. Without one a field is named by its objectName.
    std::function<QString(const QString&)> nomeCampo;

    // The separator between a caption and a note on it ("profondità fino a 150").
    static inline const QString Nota = QStringLiteral(" — ");

    const QList<Passo>& passi() const { return m_passi; }
    // The last step that wrote the field, or -1.
    int passoDi(const QString& campo) const;
    QString didascaliaCampo(const QString& campo) const;

    // "×", "+", ...; empty for Inizio.
    static QString simbolo(Operazione operazione);

    // Appends another calculation's steps, their fields named "foglio.txtN" so that they do not
    // meet this one's (kept as they are for an empty foglio); returns the index its first step
    // takes here.
    int innesta(const Traccia& altra, const QString& foglio);
    // Explains operand i of a step by an earlier step (an amount another sheet published).
    void collega(int passo, int operando, int origine) { m_passi[passo].operandi[operando].passo = origine; }

    // Used by Formula: a new step being built, its operands, its closing.
    int apri();
    void aggiungi(int passo, Operando operando) { m_passi[passo].operandi.append(std::move(operando)); }
    void chiudi(int passo, const QString& campo, const QString& didascalia, const QString& unita,
                double risultato);

private:
    QList<Passo> m_passi;
};

} // namespace offertix
