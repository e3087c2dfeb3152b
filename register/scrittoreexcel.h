#pragma once
// ScrittoreExcel: libxlsxwriter, loaded at the first XLSX export instead of with the program.
// The start-up never writes a workbook, so it does not map the library nor what it pulls in
// (OpenSSL's libcrypto, minizip).
//
// Promises: the functions come from libxlsxwriter unchanged (its header still gives the
// types); when the library cannot be loaded, or lacks one of them, an Italian reason names it
// and the package that holds it.

#include "core/esito.h"

#include <xlsxwriter.h>

#include <QString>

namespace offertix {

struct ScrittoreExcel {
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime;
    decltype(&::worksheet_set_row) worksheet_set_row;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::format_set_num_format_index) format_set_num_format_index;
    decltype(&::lxw_strerror) lxw_strerror;

    // The library the program uses (libxlsxwriter.so.4), loaded and resolved once for the
    // process; the same reason every time when it cannot be.
    static Esito<const ScrittoreExcel*> carica();
    // The functions out of the library of that name or path, a load of its own (the tests name
    // one that does not exist).
    static Esito<ScrittoreExcel> caricaDa(const QString& libreria);
};

} // namespace offertix
