#pragma once
// Confronto: what changed between two revisions of a model, value by value: every column of
// the frozen sheet rows, every rate of the parameter row and every amount of the summary whose
// stored value differs (a value present in one and absent in the other differs too). Plain
// values, so the comparison is tested without a window.

#include "store/archivio.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace offertix::Confronto {

struct Differenza {
    QString tabella; // "Lavorazioni", "Materiali", "Costi", "Parametri", "Totali"
    QString colonna; // "v7", "p21" ...
    std::optional<double> vecchio, nuovo;
};

// In a fixed order: Lavorazioni, Materiali, Costi, Parametri, then the summary's amounts, each
// table in its column order.
QList<Differenza> differenze(const CopiaRevisione& vecchia, const CopiaRevisione& nuova);

// How the comparison names a value: "tabella.colonna" to the field's caption on its window
// (the export's headings serve), with the rates' captions added here.
using Didascalie = QHash<QString, QString>;
QString didascalia(const Didascalie& didascalie, const QString& tabella, const QString& colonna);

} // namespace offertix::Confronto
