#pragma once
// Esportazione: the register written to a CSV or an Excel (.xlsx) file, one row per model and
// one column per stored value, each headed by the caption of its field on its window.
//
// Promises: the file is written beside the target under a provisional name and renamed into
// place only when it is whole, so a failed export leaves the target as it was. CSV is UTF-8
// with a byte-order mark, RFC 4180 quoting, ";" between fields where the decimal separator is
// a comma and "," elsewhere, numbers in the user's regional form. XLSX (libxlsxwriter, in
// constant memory) has numbers and dates as number cells, a bold frozen header, and columns
// sized to their contents. A failure comes back as an Italian text with its reason.

#include "core/esito.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace offertix {

class Archivio;

class Esportazione {
public:
    enum class Formato { Csv, Xlsx };

    // The format a file name asks for by its extension (.csv, .xlsx), else nullopt.
    static std::optional<Formato> formatoDi(const QString& percorso);
    // The header, one text per column of Archivio::colonneEsportate().
    static QStringList intestazioni();
    // Writes the models with the codes, in that order (every model in table order when codici
    // is nullopt). The number of rows written, or why nothing was.
    static Esito<int> scrivi(const Archivio& archivio, const std::optional<QList<qint32>>& codici,
                             const QString& percorso, Formato formato);
};

} // namespace offertix
