#pragma once
// Calcolo: what a sheet's calculation works on. The calculation is a plain function over the
// sheet's field texts and the parameter row: it reads a field by parsing its current text and
// writes a result as the text shown, so later steps read what earlier steps wrote. The first
// failure stops it and is kept as a Guasto; the steps before it keep their results.

#include "core/righe.h"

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

class Calcolo {
public:
    // The parameter row is copied: a calculation never depends on its caller keeping it alive.
    Calcolo(Testi& testi, std::optional<RigaParametri> parametri = std::nullopt)
        : m_testi(testi), m_parametri(std::move(parametri)) {}

    // The number in a field, or nullopt (and the failure kept) when its text is not one.
    std::optional<double> campo(const QString& nome);
    // Writes a result as its text; false (and the failure kept) when it is not finite.
    bool scrivi(const QString& nome, double valore);
    // Parameter pN, n from 1 to 21; nullopt (and the failure kept) when missing.
    std::optional<double> parametro(int n);

    Testi& testi() { return m_testi; }
    const std::optional<Guasto>& guasto() const { return m_guasto; }

private:
    Testi& m_testi;
    std::optional<RigaParametri> m_parametri;
    std::optional<Guasto> m_guasto;
};

} // namespace offertix
