#pragma once
// The rows every layer passes around: a model, a sheet's stored row, the parameter row. Plain
// values, free of the database, so that calculations and windows can use them without it.

#include <QMap>
#include <QString>
#include <array>
#include <optional>

namespace offertix {

struct Modello {
    qint32 codice = 0;
    QString descr;
};

// The per-model tables that a sheet or the summary owns.
enum class Foglio { Costi, Lavorazioni, Materiali, Totali };

// One stored row of a sheet table: value column name ("v1", "p3" ...) to its number, or
// nullopt for an empty (NULL) column.
using Riga = QMap<QString, std::optional<double>>;

inline constexpr int NumeroParametri = 21;

struct RigaParametri {
    qint32 codice = 0; // the model current when the row was last confirmed
    std::array<std::optional<double>, NumeroParametri> p{}; // p1 .. p21 at index 0 .. 20
    bool operator==(const RigaParametri&) const = default;
};

} // namespace offertix
