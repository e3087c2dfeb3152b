#include "register/scrittoreexcel.h"

#include "core/libreriacaricata.h"

namespace offertix {

namespace {

// The library's file as the system's loader finds it.
QString libreriaPredefinita() {
#ifdef Q_OS_WIN
    return QStringLiteral("xlsxwriter");
#else
    return QStringLiteral("libxlsxwriter.so.4");
#endif
}

const char* const Pacchetto = "libxlsxwriter4";

} // namespace

Esito<ScrittoreExcel> ScrittoreExcel::caricaDa(const QString& libreria) {
    LibreriaCaricata l(libreria, QStringLiteral("la libreria per i file Excel"), Pacchetto);
    if (auto caricata = l.carica(); !caricata)
        return Errore{caricata.errore()};
    ScrittoreExcel f{};
    l.prendi(f.workbook_new_opt, "workbook_new_opt");
    l.prendi(f.workbook_add_worksheet, "workbook_add_worksheet");
    l.prendi(f.workbook_add_format, "workbook_add_format");
    l.prendi(f.workbook_close, "workbook_close");
    l.prendi(f.worksheet_write_string, "worksheet_write_string");
    l.prendi(f.worksheet_write_number, "worksheet_write_number");
    l.prendi(f.worksheet_write_datetime, "worksheet_write_datetime");
    l.prendi(f.worksheet_set_row, "worksheet_set_row");
    l.prendi(f.worksheet_set_column, "worksheet_set_column");
    l.prendi(f.worksheet_freeze_panes, "worksheet_freeze_panes");
    l.prendi(f.format_set_bold, "format_set_bold");
    l.prendi(f.format_set_num_format, "format_set_num_format");
    l.prendi(f.format_set_num_format_index, "format_set_num_format_index");
    l.prendi(f.lxw_strerror, "lxw_strerror");
    if (auto tutte = l.completa(); !tutte)
        return Errore{tutte.errore()};
    return f;
}

Esito<const ScrittoreExcel*> ScrittoreExcel::carica() {
    static const Esito<ScrittoreExcel> caricato = caricaDa(libreriaPredefinita());
    if (!caricato)
        return Errore{caricato.errore()};
    return &*caricato;
}

} // namespace offertix
