#pragma once
// Calcolo: what a sheet's calculation works on. The calculation is a plain function over the
// sheet's field texts and the parameter row: it reads a field by parsing its current text and
// writes a result as the text shown, so later steps read what earlier steps wrote. The first
// failure stops it and is kept as a Guasto; the steps before it keep their results.

#include "core/righe.h"
#include "core/traccia.h"

#include <QHash>
#include <QString>
#include <optional>
#include <utility>

namespace offertix {

// Field objectName ("txt7") to its text.
using Testi = QHash<QString, QString>;

struct Guasto {
    enum class Tipo {
        CampoNonNumero,     // a field's text is not a number
        ParametriAssenti,   // the Parametri table has no row
        ParametroNonNumero, // a parameter column is empty
        FuoriScala,         // a result too large for a double
    };
    Tipo tipo;
    QString campo;     // the field read or written; empty for the parameter kinds
    int parametro = 0; // 1..21 for ParametroNonNumero
    QString testo;     // the offending text, for CampoNonNumero
};

// A number a calculation works with: its value, and while a trace is kept the operand that says
// where it came from (an index into the calculation's readings; -1 without a trace).
struct Quantita {
    double valore = 0;
    int voce = -1;
};

class Calcolo;

// One step of a calculation: a left fold over quantities, each joined by one double operation
// in the order written, so the value is exactly what the bare expression gives. While a trace
// is kept each operand is recorded as it is applied; without one this is the bare arithmetic.
class Formula {
public:
    Formula& piu(const Quantita& q) {
        m_valore = m_valore + q.valore;
        return annota(Operazione::Somma, q);
    }
    Formula& meno(const Quantita& q) {
        m_valore = m_valore - q.valore;
        return annota(Operazione::Differenza, q);
    }
    Formula& per(const Quantita& q) {
        m_valore = m_valore * q.valore;
        return annota(Operazione::Prodotto, q);
    }
    Formula& diviso(const Quantita& q) {
        m_valore = m_valore / q.valore;
        return annota(Operazione::Quoziente, q);
    }
    double valore() const { return m_valore; }
    // Closes the step as an intermediate amount that later steps use.
    Quantita come(const QString& didascalia, const QString& unita);
    // Closes it as an amount the sheet publishes to the others, the step named by the member
    // ("CostoMateriali") as a field's step is named by its field.
    Quantita pubblica(const QString& membro, const QString& didascalia, const QString& unita);

private:
    friend class Calcolo;
    Formula(Calcolo& calcolo, double iniziale, int passo)
        : m_calcolo(&calcolo), m_valore(iniziale), m_passo(passo) {}
    Formula& annota(Operazione operazione, const Quantita& q) {
        if (m_passo >= 0)
            annotaPasso(operazione, q);
        return *this;
    }
    void annotaPasso(Operazione operazione, const Quantita& q);

    Calcolo* m_calcolo;
    double m_valore;
    int m_passo; // the step being recorded, -1 without a trace
};

class Calcolo {
public:
    // The parameter row is copied: a calculation never depends on its caller keeping it alive.
    // With a trace every step written through Formula is recorded in it; without one (nullptr)
    // nothing is recorded and nothing is allocated for it.
    Calcolo(Testi& testi, std::optional<RigaParametri> parametri = std::nullopt, Traccia* traccia = nullptr)
        : m_testi(testi), m_parametri(std::move(parametri)), m_traccia(traccia) {}

    // The number in a field, or nullopt (and the failure kept) when its text is not one.
    std::optional<double> campo(const QString& nome);
    // Writes a result as its text; false (and the failure kept) when it is not finite.
    bool scrivi(const QString& nome, double valore);
    // Parameter pN, n from 1 to 21; nullopt (and the failure kept) when missing.
    std::optional<double> parametro(int n);

    // The same reads as quantities, recorded with their origin and unit while a trace is kept.
    std::optional<Quantita> leggi(const QString& nome, const QString& unita);
    // A rate; nota tells which of several rates of one caption was chosen ("fascia 50–150").
    std::optional<Quantita> tariffa(int n, const QString& unita, const QString& nota = {});
    // A value that comes from outside the texts: a reading, an amount another sheet published,
    // a fixed factor.
    Quantita dato(double valore, Origine origine, const QString& didascalia, const QString& unita);
    Quantita costante(double valore) {
        // Named by its own text, made only for a trace.
        return m_traccia ? dato(valore, {}, testoNumero(valore), {}) : Quantita{valore, -1};
    }

    // A step starting from a quantity, or from 0 when every operand is added to it.
    Formula formula(const Quantita& primo);
    Formula somma();
    // Writes the step's value as the field's text (as scrivi above) and records the step as
    // what wrote the field.
    bool scrivi(const QString& nome, const Formula& formula, const QString& unita);

    Traccia* traccia() const { return m_traccia; }
    Testi& testi() { return m_testi; }
    const std::optional<Guasto>& guasto() const { return m_guasto; }

private:
    Testi& m_testi;
    std::optional<RigaParametri> m_parametri;
    std::optional<Guasto> m_guasto;
    Traccia* m_traccia;
    QList<Operando> m_voci; // the readings taken while a trace is kept

    friend class Formula;
    Quantita registra(double valore, Operando operando);
    static QString testoNumero(double valore);
};

} // namespace offertix
