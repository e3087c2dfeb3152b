#include "register/scrittoreexcel.h"

#include <QLibrary>
#include <type_traits>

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
    // Never unloaded: a workbook being written lives on it.
    QLibrary l(libreria);
    if (!l.load())
        return Errore{
            QStringLiteral("la libreria per i file Excel (%1, pacchetto %2) non si può caricare: %3")
                .arg(libreria, QLatin1String(Pacchetto), l.errorString())};
    QString mancante;
    const auto prendi = [&](auto& funzione, const char* nome) {
        funzione = reinterpret_cast<std::remove_reference_t<decltype(funzione)>>(l.resolve(nome));
        if (!funzione && mancante.isEmpty())
            mancante = QLatin1String(nome);
    };
    ScrittoreExcel f{};
    prendi(f.workbook_new_opt, "workbook_new_opt");
    prendi(f.workbook_add_worksheet, "workbook_add_worksheet");
    prendi(f.workbook_add_format, "workbook_add_format");
    prendi(f.workbook_close, "workbook_close");
    prendi(f.worksheet_write_string, "worksheet_write_string");
    prendi(f.worksheet_write_number, "worksheet_write_number");
    prendi(f.worksheet_write_datetime, "worksheet_write_datetime");
    prendi(f.worksheet_set_row, "worksheet_set_row");
    prendi(f.worksheet_set_column, "worksheet_set_column");
    prendi(f.worksheet_freeze_panes, "worksheet_freeze_panes");
    prendi(f.format_set_bold, "format_set_bold");
    prendi(f.format_set_text_wrap, "format_set_text_wrap");
    prendi(f.format_set_align, "format_set_align");
    prendi(f.format_set_num_format, "format_set_num_format");
    prendi(f.lxw_strerror, "lxw_strerror");
    if (!mancante.isEmpty())
        return Errore{QStringLiteral("la libreria per i file Excel (%1) non ha la funzione %2: il pacchetto "
                                     "%3 installato è troppo vecchio")
                          .arg(libreria, mancante, QLatin1String(Pacchetto))};
    return f;
}

Esito<const ScrittoreExcel*> ScrittoreExcel::carica() {
    static const Esito<ScrittoreExcel> caricato = caricaDa(libreriaPredefinita());
    if (!caricato)
        return Errore{caricato.errore()};
    return &*caricato;
}

} // namespace offertix
