#include "register/scrittorexlsx.h"

#include "core/libreriacaricata.h"

#include <QByteArrayView>
#include <QFile>
#include <QXmlStreamReader>
#include <cerrno>

static_assert(LXW_VERSION_ID >= 110, "the export needs libxlsxwriter 1.1 or newer");

namespace offertix {

namespace {

const char* const Pacchetto = "libxlsxwriter4";

// The rows and cells of the sheet's XML as it streams by: its tags "<row " and "<c " (a "<" in
// a text is always escaped), and how it ends.
class ContaFoglio {
public:
    void aggiungi(const char* dati, int n) {
        m_resto.append(dati, n);
        conta(m_resto.size() - Coda);
        m_resto.remove(0, m_resto.size() - Coda);
        m_fine = (m_fine + QByteArray(dati, n)).right(32);
    }
    // Whether the sheet held those rows and cells and reached its end.
    bool intero(qint64 righe, qint64 celle) {
        conta(m_resto.size());
        return m_righe == righe && m_celle == celle && m_fine.trimmed().endsWith("</worksheet>");
    }

private:
    static constexpr int Coda = 4; // a tag cut between two pieces is counted with the next
    // Counts the tags that begin before limite.
    void conta(qsizetype limite) {
        for (qsizetype i = m_resto.indexOf('<'); i >= 0 && i < limite; i = m_resto.indexOf('<', i + 1)) {
            const QByteArrayView dopo = QByteArrayView(m_resto).sliced(i);
            if (dopo.startsWith("<row "))
                ++m_righe;
            else if (dopo.startsWith("<c "))
                ++m_celle;
        }
    }
    QByteArray m_resto, m_fine;
    qint64 m_righe = 0, m_celle = 0;
};

} // namespace

Esito<ScrittoreXlsx::Funzioni> ScrittoreXlsx::Funzioni::caricaDa(const QString& libreria) {
    LibreriaCaricata l(libreria, QStringLiteral("la libreria per i file Excel"), Pacchetto);
    if (auto caricata = l.carica(); !caricata)
        return Errore{caricata.errore()};
    Funzioni f{};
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

ScrittoreXlsx::~ScrittoreXlsx() {
    if (m_libro)
        chiudi();
}

bool ScrittoreXlsx::esito(lxw_error e) {
    const int sistema = errno;
    if (e == LXW_NO_ERROR)
        return true;
    using Tipo = Guasto::Tipo;
    Tipo tipo = Tipo::Altro;
    switch (e) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
        tipo = Tipo::Creazione;
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        tipo = Tipo::Scrittura;
        break;
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        tipo = Tipo::TroppeRighe;
        break;
    default:
        break;
    }
    m_guasto = Guasto{tipo, tipo == Tipo::Creazione || tipo == Tipo::Scrittura ? sistema : 0,
                      QString::fromUtf8(m_x.lxw_strerror(e))};
    return false;
}

bool ScrittoreXlsx::apri(const QString& file, const QString& cartella, const char* foglio) {
    m_file = QFile::encodeName(file);
    m_cartella = QFile::encodeName(cartella);
    lxw_workbook_options opzioni{};
    opzioni.constant_memory = LXW_TRUE; // rows go to disk as they come: memory stays flat
    opzioni.tmpdir = m_cartella.data();
    errno = 0;
    m_libro = m_x.workbook_new_opt(m_file.constData(), &opzioni);
    if (m_libro)
        m_foglio = m_x.workbook_add_worksheet(m_libro, foglio);
    if (!m_foglio)
        return esito(LXW_ERROR_CREATING_TMPFILE);
    for (lxw_format*& f : m_formati)
        f = m_x.workbook_add_format(m_libro);
    m_x.format_set_bold(m_formati[int(Stile::Grassetto)]);
    // Excel's built-in date formats, which every reader shows in its user's regional form.
    m_x.format_set_num_format_index(m_formati[int(Stile::Data)], 14);    // short date
    m_x.format_set_num_format_index(m_formati[int(Stile::Momento)], 22); // and hours, minutes
    m_x.format_set_num_format(m_formati[int(Stile::Importo)], "#,##0.00");
    return true;
}

lxw_format* ScrittoreXlsx::formato(Stile stile) const {
    return stile == Stile::Normale ? nullptr : m_formati[int(stile)];
}

bool ScrittoreXlsx::altezza(quint32 riga, double punti) {
    return esito(m_x.worksheet_set_row(m_foglio, riga, punti, nullptr));
}

bool ScrittoreXlsx::testo(quint32 riga, quint16 colonna, const QString& testo, Stile stile) {
    if (testo.isEmpty())
        return true;
    return esito(
        m_x.worksheet_write_string(m_foglio, riga, colonna, testo.toUtf8().constData(), formato(stile)));
}

bool ScrittoreXlsx::numero(quint32 riga, quint16 colonna, double numero, Stile stile) {
    return esito(m_x.worksheet_write_number(m_foglio, riga, colonna, numero, formato(stile)));
}

bool ScrittoreXlsx::momento(quint32 riga, quint16 colonna, const Momento& m, Stile stile) {
    lxw_datetime t{m.anno, m.mese, m.giorno, m.ora, m.minuto, m.secondi};
    return esito(m_x.worksheet_write_datetime(m_foglio, riga, colonna, &t, formato(stile)));
}

bool ScrittoreXlsx::larghezza(quint16 colonna, double caratteri) {
    return esito(m_x.worksheet_set_column(m_foglio, colonna, colonna, caratteri, nullptr));
}

void ScrittoreXlsx::blocca(quint32 righe, quint16 colonne) {
    m_x.worksheet_freeze_panes(m_foglio, righe, colonne);
}

bool ScrittoreXlsx::chiudi() {
    lxw_workbook* libro = m_libro;
    m_libro = nullptr;
    m_foglio = nullptr;
    if (!libro)
        return true;
    errno = 0;
    return esito(m_x.workbook_close(libro));
}

// libxlsxwriter writes each part of the workbook to a temporary file first and never checks
// those writes: on a disk that fills meanwhile a part comes out cut short, while the smaller
// compressed archive may still fit and the library reports success. So every part's CRC is
// checked, every small part must be a complete XML document, and the sheet must hold every row
// and cell written and its end.
Esito<void> ScrittoreXlsx::rileggi(qint64 righe, qint64 celle) const {
    const QString incompleto = QStringLiteral("il disco si è riempito durante la scrittura");
    unzFile archivio = m_zip.unzOpen64(m_file.constData());
    if (!archivio)
        return Errore{incompleto};
    struct Chiudi {
        const LettoreZip& z;
        unzFile a;
        ~Chiudi() { z.unzClose(a); }
    } chiudi{m_zip, archivio};
    bool foglio = false;
    QByteArray blocco(1 << 18, Qt::Uninitialized);
    for (int r = m_zip.unzGoToFirstFile(archivio); r != UNZ_END_OF_LIST_OF_FILE;
         r = m_zip.unzGoToNextFile(archivio)) {
        if (r != UNZ_OK)
            return Errore{incompleto};
        char parte[256] = {};
        unz_file_info64 info{};
        if (m_zip.unzGetCurrentFileInfo64(archivio, &info, parte, sizeof parte - 1, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            m_zip.unzOpenCurrentFile(archivio) != UNZ_OK)
            return Errore{incompleto};
        const bool eFoglio = qstrcmp(parte, "xl/worksheets/sheet1.xml") == 0;
        foglio = foglio || eFoglio;
        ContaFoglio conta;
        QXmlStreamReader xml;
        bool guasto = false, finito = false;
        for (;;) {
            const int n = m_zip.unzReadCurrentFile(archivio, blocco.data(), unsigned(blocco.size()));
            if (n <= 0) {
                guasto = n < 0;
                break;
            }
            if (eFoglio) {
                conta.aggiungi(blocco.constData(), n);
                continue;
            }
            xml.addData(QByteArray(blocco.constData(), n));
            while (!xml.atEnd())
                finito = xml.readNext() == QXmlStreamReader::EndDocument || finito;
        }
        // The CRC is checked when the whole part was read.
        const bool crc = m_zip.unzCloseCurrentFile(archivio) == UNZ_OK;
        const bool completa = eFoglio ? conta.intero(righe, celle) : finito && !xml.hasError();
        if (!crc || guasto || !completa)
            return Errore{incompleto};
    }
    if (!foglio)
        return Errore{incompleto};
    return {};
}

} // namespace offertix
