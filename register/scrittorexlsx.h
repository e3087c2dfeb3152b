#pragma once
// ScrittoreXlsx: ScrittoreExcel over libxlsxwriter's functions and minizip's reading half, as
// loaded at run time (their headers give the types). libxlsxwriter writes its doubles with
// the C library's printf, which follows LC_NUMERIC: a writer holds the C numeric locale for
// its thread from its making to its end.

#include "register/lettorezip.h"
#include "register/localenumericoc.h"
#include "register/scrittoreexcel.h"

#include <xlsxwriter.h>

namespace offertix {

class ScrittoreXlsx : public ScrittoreExcel {
public:
    struct Funzioni {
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

        // libxlsxwriter's functions out of the library of that name or path.
        static Esito<Funzioni> caricaDa(const QString& libreria);
    };

    ScrittoreXlsx(const Funzioni& x, const LettoreZip& zip) : m_x(x), m_zip(zip) {}
    ~ScrittoreXlsx() override;
    ScrittoreXlsx(const ScrittoreXlsx&) = delete;
    ScrittoreXlsx& operator=(const ScrittoreXlsx&) = delete;

    bool apri(const QString& file, const QString& cartella, const char* foglio) override;
    bool altezza(quint32 riga, double punti) override;
    bool testo(quint32 riga, quint16 colonna, const QString& testo, Stile stile) override;
    bool numero(quint32 riga, quint16 colonna, double numero, Stile stile) override;
    bool momento(quint32 riga, quint16 colonna, const Momento& momento, Stile stile) override;
    bool larghezza(quint16 colonna, double caratteri) override;
    void blocca(quint32 righe, quint16 colonne) override;
    bool chiudi() override;
    Guasto guasto() const override { return m_guasto; }
    Esito<void> rileggi(qint64 righe, qint64 celle) const override;

private:
    lxw_format* formato(Stile stile) const;
    bool esito(lxw_error e);

    const Funzioni& m_x;
    const LettoreZip& m_zip;
    const LocaleNumericoC m_numeriC;
    QByteArray m_file, m_cartella;
    lxw_workbook* m_libro = nullptr;
    lxw_worksheet* m_foglio = nullptr;
    lxw_format* m_formati[5] = {};
    Guasto m_guasto;
};

} // namespace offertix
