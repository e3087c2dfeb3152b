#pragma once
// Esportazione: the register written to a CSV or an Excel (.xlsx) file, one row per model and
// one column per stored value, each headed by the caption of its field on its window.
//
// Promises: the file is written beside the target and takes its name only when it is whole and
// on the disk, so a failed export leaves a file already there exactly as it was and nothing
// provisional beside it; a new file gets the permissions of the user's umask. A full disk, a
// quota, a read-only folder each come back as their own Italian reason.
// CSV is UTF-8 with a byte-order mark, RFC 4180 quoting, ";" between fields where the decimal
// separator is a comma and "," elsewhere, numbers in the user's regional form; a text that a
// spreadsheet would run as a formula (beginning with =, +, -, @, a tab or a carriage return)
// is written after an apostrophe, numbers never. XLSX (libxlsxwriter, in constant memory) holds
// numbers as number cells, amounts with two decimals and thousands groups, dates as date cells,
// texts as text cells, a bold frozen header of one line and columns sized to their contents;
// its numbers are the same whatever the session's locale.

#include "core/esito.h"
#include "store/archivio.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace offertix {

class Archivio;

class Esportazione {
public:
    enum class Formato { Csv, Xlsx };
    // Told the rows written so far after each row; false stops the export, which then comes
    // back as annullata() and leaves what was there as it was.
    using Avanzamento = std::function<bool(int righe)>;

    // The format a file name asks for by its extension (.csv, .xlsx), else nullopt.
    static std::optional<Formato> formatoDi(const QString& percorso);
    // The header, one text per column of Archivio::colonneEsportate().
    static QStringList intestazioni();
    // Writes the models with the codes, in that order (every model in table order when codici
    // is nullopt). The number of rows written, or why nothing was.
    static Esito<int> scrivi(const Archivio& archivio, const std::optional<QList<qint32>>& codici,
                             const QString& percorso, Formato formato, const Avanzamento& avanzamento = {});
    // Any listing of the program's own, written by the same writers as the register: a column's
    // kind as the register's export has it (Numero under a "Costo ..." header is an amount), the
    // columns in importi amounts whatever their header, and the rows handed one by one by righe,
    // which stops when its callback returns false (whose text then comes back).
    using Righe = std::function<bool(const QVariantList& valori, QString& errore)>;
    struct Tabella {
        QString foglio; // the workbook's sheet
        QStringList intestazioni;
        QList<ColonnaEsportata> colonne;
        QList<int> importi;
        std::function<Esito<void>(const Righe& riga)> righe;
    };
    static Esito<int> scriviTabella(const Tabella& tabella, const QString& percorso, Formato formato,
                                    const Avanzamento& avanzamento = {});
    // The reason of an export its Avanzamento stopped.
    static QString annullata();
};

} // namespace offertix
