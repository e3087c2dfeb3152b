#include "import/lettorejet.h"

#include "core/motivosistema.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// mdbtools.h includes glib.h inside its extern "C" block, where glib's C++ parts do not
// compile; included first, glib's include guard keeps it out of that block.
#include <glib.h>

#include <mdbtools.h>

namespace offertix::LettoreJet {

namespace {

// Row slot flags of a data page. Jet marks a deleted row, and the moved body of a row that
// grew, with 0x8000; a row whose body was moved leaves a 4-byte stub flagged 0x4000 that
// points to it (row number in the first byte, page in the next three).
constexpr int Cancellata = 0x8000;
constexpr int Rimandata = 0x4000;
constexpr int Scostamento = 0x1fff;
constexpr int RimandiMassimi = 8; // a chain longer than this is a damaged file

// A long value (Memo, OLE) starts in the row with a 12-byte header: its length in the low three
// bytes of the first word, in the high byte where it is (0x80 in the row after the header,
// 0x40 alone in one row of a long-value page, 0x00 in a chain of such rows, each starting
// with the page and row of the next one), then the page and row of its first piece.
constexpr int TestaLungo = 12;
constexpr quint32 LungoNellaRiga = 0x80;
constexpr quint32 LungoInUnaRiga = 0x40;
constexpr quint32 LungoACatena = 0x00;

// Access 2010 and later mark a calculated column in the second flag byte of its definition;
// its values are stored wrapped in bytes of their own, which libmdb does not know.
constexpr unsigned char Calcolata = 0xC0;

struct ChiudiMdb {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct LiberaTabella {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

QString nonNullo(QString s) {
    if (s.isNull())
        s = QStringLiteral(""); // an empty text is a text, never NULL
    return s;
}

// The text of a Jet 4 or ACE file: UTF-16LE (surrogate pairs and all), or, after 0xFF 0xFE,
// Jet 4's compressed form, one byte per character whose high byte is 0 and a 0x00 switching
// to two-byte characters and back. libmdb's own conversion reads it as UCS-2 and turns every
// character outside the Basic Multilingual Plane into "??".
Jet::Valore daUtf16(const unsigned char* b, size_t n) {
    std::u16string unita;
    unita.reserve(n);
    const bool compressa = n >= 2 && b[0] == 0xff && b[1] == 0xfe;
    bool corta = compressa;
    for (size_t i = compressa ? 2 : 0; i < n;) {
        if (compressa && b[i] == 0) {
            corta = !corta;
            ++i;
        } else if (corta) {
            unita.push_back(char16_t(b[i]));
            ++i;
        } else if (i + 1 < n) {
            unita.push_back(char16_t(b[i] | (b[i + 1] << 8)));
            i += 2;
        } else {
            return Jet::Valore::illeggibile(
                QStringLiteral("testo di %1 byte, l'ultimo a metà di un carattere").arg(n));
        }
    }
    return Jet::Valore::daTesto(nonNullo(QString::fromUtf16(unita.data(), qsizetype(unita.size()))));
}

class Lettura {
public:
    Lettura(MdbHandle* mdb, MdbTableDef* tabella, guint32 pagineFile, QStringDecoder& codifica,
            QSet<int> calcolate)
        : m_mdb(mdb), m_tabella(tabella), m_pagineFile(pagineFile), m_codifica(codifica),
          m_calcolate(std::move(calcolate)) {}

    // Hands each row to ogni, in stored order.
    Esito<void> righe(const std::function<void(const QList<Jet::Valore>&)>& ogni) {
        const std::vector<guint32> pagine = pagineDati();
        for (guint32 pagina : pagine) {
            if (mdb_read_pg(m_mdb, pagina) != m_mdb->fmt->pg_size)
                return Errore{QStringLiteral("la pagina %1 non si può leggere").arg(pagina)};
            // A usage map can name a page that is no longer the table's: libmdb skips it too.
            if (!dellaTabella())
                continue;
            const int quante = mdb_get_int16(m_mdb->pg_buf, m_mdb->fmt->row_count_offset);
            for (int r = 0; r < quante; ++r) {
                // Every slot is read from its own page: following a stub loads another one.
                if (!leggiPagina(pagina))
                    return Errore{QStringLiteral("la pagina %1 non si può leggere").arg(pagina)};
                auto riga = leggiSlot(pagina, r);
                if (!riga)
                    return Errore{riga.errore()};
                if (riga->has_value())
                    ogni(**riga);
            }
        }
        return {};
    }

private:
    // The page in the buffer is a data page of this table.
    bool dellaTabella() const {
        return m_mdb->pg_buf[0] == MDB_PAGE_DATA &&
               guint32(mdb_get_int32(m_mdb->pg_buf, 4)) == guint32(m_tabella->entry->table_pg);
    }

    bool leggiPagina(guint32 pagina) {
        return mdb_read_pg(m_mdb, pagina) == m_mdb->fmt->pg_size && dellaTabella();
    }

    // The table's data pages in page order, from its usage map; when the map is of a kind
    // libmdb does not know, every page of the file that says it belongs to the table.
    std::vector<guint32> pagineDati() {
        std::vector<guint32> pagine;
        guint32 corrente = 0;
        while (true) {
            const gint32 prossima =
                mdb_map_find_next(m_mdb, m_tabella->usage_map, guint(m_tabella->map_sz), corrente);
            if (prossima < 0) {
                pagine.clear();
                for (guint32 p = 1; p < m_pagineFile; ++p)
                    if (leggiPagina(p))
                        pagine.push_back(p);
                return pagine;
            }
            if (prossima == 0 || guint32(prossima) <= corrente)
                return pagine;
            corrente = guint32(prossima);
            pagine.push_back(corrente);
        }
    }

    // The row of a slot, nullopt for a deleted row or a moved body (it is read through its
    // stub instead).
    Esito<std::optional<QList<Jet::Valore>>> leggiSlot(guint32 pagina, int slot) {
        int inizio = 0;
        size_t lunghezza = 0;
        if (mdb_find_row(m_mdb, slot, &inizio, &lunghezza) != 0)
            return Errore{QStringLiteral("la riga %1 della pagina %2 è danneggiata").arg(slot).arg(pagina)};
        int rimandi = 0;
        while (true) {
            const bool principale = rimandi == 0;
            if (principale && (inizio & Cancellata))
                return std::optional<QList<Jet::Valore>>();
            if (!(inizio & Rimandata))
                break;
            // A stub: the row lives on another page. There the body carries the deleted flag
            // (so that a plain scan skips it), which does not apply when reached from here.
            if (lunghezza < 4 || ++rimandi > RimandiMassimi)
                return Errore{QStringLiteral("la riga %1 della pagina %2 rimanda a una riga che non c'è")
                                  .arg(slot)
                                  .arg(pagina)};
            const guint32 puntatore = guint32(mdb_get_int32(m_mdb->pg_buf, inizio & Scostamento));
            const guint32 altraPagina = puntatore >> 8;
            const int altraRiga = int(puntatore & 0xff);
            if (!leggiPagina(altraPagina) ||
                altraRiga >= mdb_get_int16(m_mdb->pg_buf, m_mdb->fmt->row_count_offset) ||
                mdb_find_row(m_mdb, altraRiga, &inizio, &lunghezza) != 0)
                return Errore{QStringLiteral("la riga %1 della pagina %2 rimanda a una riga che non c'è")
                                  .arg(slot)
                                  .arg(pagina)};
        }
        if (lunghezza == 0)
            return Errore{QStringLiteral("la riga %1 della pagina %2 è vuota").arg(slot).arg(pagina)};
        auto riga = decodifica(inizio & Scostamento, lunghezza);
        if (!riga)
            return Errore{
                QStringLiteral("la riga %1 della pagina %2: %3").arg(slot).arg(pagina).arg(riga.errore())};
        return std::optional<QList<Jet::Valore>>(std::move(riga).valore());
    }

    Esito<QList<Jet::Valore>> decodifica(int inizio, size_t lunghezza) {
        std::vector<MdbField> campi(m_tabella->num_cols);
        if (mdb_crack_row(m_tabella, inizio, lunghezza, campi.data()) < 0)
            return Errore{QStringLiteral("la riga è danneggiata")};
        QList<Jet::Valore> valori;
        for (guint i = 0; i < m_tabella->num_cols; ++i) {
            const MdbColumn* col = static_cast<MdbColumn*>(g_ptr_array_index(m_tabella->columns, i));
            auto valore = valoreDi(col, campi[i]);
            if (!valore)
                return Errore{
                    QStringLiteral("colonna %1: %2").arg(QString::fromUtf8(col->name), valore.errore())};
            valori << *valore;
        }
        return valori;
    }

    Esito<Jet::Valore> valoreDi(const MdbColumn* col, const MdbField& campo) {
        const unsigned char* pagina = m_mdb->pg_buf;
        // Whatever its type, a calculated value is wrapped in bytes libmdb reads as data.
        if (m_calcolate.contains(col->col_num))
            return campo.is_null && col->col_type != MDB_BOOL
                       ? Jet::Valore::nullo()
                       : Jet::Valore::illeggibile(QStringLiteral("campo calcolato di tipo %1, %2 byte")
                                                      .arg(Jet::nomeTipo(quint8(col->col_type)))
                                                      .arg(campo.siz));
        // A Yes/No column has no data: its null bit is its value.
        if (col->col_type == MDB_BOOL)
            return Jet::Valore::daIntero(campo.is_null ? 0 : 1);
        if (campo.is_null)
            return Jet::Valore::nullo();
        // libmdb takes a value's place from offsets in the row, which a damaged row can set
        // anywhere, even before its start: a value must lie within the page.
        if (campo.start < 0 || campo.siz < 0 || campo.start > m_mdb->fmt->pg_size ||
            campo.siz > m_mdb->fmt->pg_size - campo.start)
            return Errore{QStringLiteral("il valore è fuori dalla sua pagina (da %1, %2 byte): la riga è "
                                         "danneggiata")
                              .arg(campo.start)
                              .arg(campo.siz)};
        const int da = campo.start;
        auto misura = [&](int byte) { return campo.siz >= byte; };
        const Errore corta{QStringLiteral("il valore è più corto del suo tipo")};
        switch (col->col_type) {
        case MDB_BYTE:
            if (!misura(1))
                return corta;
            return Jet::Valore::daIntero(pagina[da]);
        case MDB_INT:
            if (!misura(2))
                return corta;
            return Jet::Valore::daIntero(qint16(mdb_get_int16(m_mdb->pg_buf, da)));
        case MDB_LONGINT:
            if (!misura(4))
                return corta;
            return Jet::Valore::daIntero(qint32(quint32(mdb_get_int32(m_mdb->pg_buf, da))));
        case MDB_MONEY: {
            if (!misura(8))
                return corta;
            quint64 bit = 0;
            for (int b = 7; b >= 0; --b)
                bit = (bit << 8) | pagina[da + b];
            return Jet::Valore::daIntero(qint64(bit));
        }
        case MDB_FLOAT:
            if (!misura(4))
                return corta;
            return Jet::Valore::daReale(double(mdb_get_single(m_mdb->pg_buf, da)));
        case MDB_DOUBLE:
        case MDB_DATETIME:
            if (!misura(8))
                return corta;
            return Jet::Valore::daReale(mdb_get_double(m_mdb->pg_buf, da));
        case MDB_TEXT:
            return testo(pagina + da, size_t(campo.siz));
        case MDB_MEMO: {
            auto byte = byteLunghi(da, campo.siz);
            if (!byte)
                return Errore{byte.errore()};
            return testo(reinterpret_cast<const unsigned char*>(byte->constData()), size_t(byte->size()));
        }
        default:
            return Jet::Valore::illeggibile(QStringLiteral("dato di tipo %1, %2 byte")
                                                .arg(Jet::nomeTipo(quint8(col->col_type)))
                                                .arg(campo.siz));
        }
    }

    Jet::Valore testo(const unsigned char* byte, size_t n) {
        if (m_mdb->f->jet_version != MDB_VER_JET3)
            return daUtf16(byte, n);
        m_codifica.resetState();
        QString s = m_codifica.decode(QByteArrayView(reinterpret_cast<const char*>(byte), qsizetype(n)));
        if (m_codifica.hasError())
            return Jet::Valore::illeggibile(
                QStringLiteral("testo di %1 byte che non è valido nella codifica %2")
                    .arg(n)
                    .arg(m_codifica.name()));
        return Jet::Valore::daTesto(nonNullo(std::move(s)));
    }

    // The bytes of a long value whose header starts at da in the page in the buffer, whole
    // however many pages it spans (libmdb's own reading stops at its 16 KB text buffer).
    Esito<QByteArray> byteLunghi(int da, int misura) {
        if (misura == 0)
            return QByteArray("");
        if (misura < TestaLungo)
            return Errore{QStringLiteral("il testo lungo è danneggiato: %1 byte, meno della sua intestazione")
                              .arg(misura)};
        const quint32 testa = quint32(mdb_get_int32(m_mdb->pg_buf, da));
        const qsizetype lunghezza = qsizetype(testa & 0xffffff);
        const quint32 dove = testa >> 24;
        auto incompleto = [&](qsizetype letti) {
            return Errore{
                QStringLiteral("del testo lungo di %1 byte se ne leggono solo %2: il file è danneggiato")
                    .arg(lunghezza)
                    .arg(letti)};
        };
        if (dove == LungoNellaRiga) {
            if (lunghezza > misura - TestaLungo)
                return incompleto(misura - TestaLungo);
            return QByteArray(reinterpret_cast<const char*>(m_mdb->pg_buf) + da + TestaLungo, lunghezza);
        }
        if (dove != LungoInUnaRiga && dove != LungoACatena)
            return Errore{
                QStringLiteral("il testo lungo è di un genere sconosciuto (0x%1)").arg(dove, 2, 16)};
        QByteArray byte;
        byte.reserve(lunghezza);
        quint32 pezzo = quint32(mdb_get_int32(m_mdb->pg_buf, da + 4));
        // Each page can hold one piece: a longer chain loops back on itself.
        for (guint32 pezzi = 0; byte.size() < lunghezza; ++pezzi) {
            if ((pezzo >> 8) == 0 || pezzi >= m_pagineFile)
                return incompleto(byte.size());
            auto riga = rigaLunga(pezzo);
            if (!riga)
                return incompleto(byte.size());
            if (dove == LungoInUnaRiga) {
                byte = riga->left(lunghezza);
                break;
            }
            if (riga->size() < 4)
                return incompleto(byte.size());
            pezzo = quint32(mdb_get_int32(const_cast<char*>(riga->constData()), 0));
            byte += riga->mid(4, lunghezza - byte.size());
        }
        if (byte.size() < lunghezza)
            return incompleto(byte.size());
        return byte;
    }

    // The bytes of one row of a long-value page, read into libmdb's second page buffer so
    // that the row being decoded stays where it is.
    std::optional<QByteArray> rigaLunga(quint32 paginaRiga) {
        void* buffer = nullptr;
        int inizio = 0;
        size_t lunghezza = 0;
        if (mdb_find_pg_row(m_mdb, int(paginaRiga), &buffer, &inizio, &lunghezza) != 0 ||
            buffer != m_mdb->alt_pg_buf)
            return std::nullopt;
        const unsigned char* pagina = m_mdb->alt_pg_buf;
        const int righe = mdb_get_int16(m_mdb->alt_pg_buf, m_mdb->fmt->row_count_offset);
        const int da = inizio & Scostamento;
        if (pagina[0] != MDB_PAGE_DATA || int(paginaRiga & 0xff) >= righe ||
            da + qsizetype(lunghezza) > m_mdb->fmt->pg_size)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(pagina) + da, qsizetype(lunghezza));
    }

    MdbHandle* m_mdb;
    MdbTableDef* m_tabella;
    guint32 m_pagineFile;
    QStringDecoder& m_codifica;
    QSet<int> m_calcolate; // col_num of the calculated columns
};

// The col_num of the table's calculated columns, from the flags of its column definitions
// (libmdb keeps only the first flag byte). The definition can go on over further pages, each
// naming the next at offset 4 and continuing at offset 8.
QSet<int> colonneCalcolate(MdbHandle* mdb, MdbTableDef* tabella, guint32 pagineFile) {
    QSet<int> calcolate;
    if (mdb->f->jet_version < MDB_VER_ACCDB_2010)
        return calcolate;
    const MdbFormatConstants* fmt = mdb->fmt;
    const qsizetype inizio =
        qsizetype(fmt->tab_cols_start_offset) + qsizetype(tabella->num_real_idxs) * fmt->tab_ridx_entry_size;
    const qsizetype fine = inizio + qsizetype(tabella->num_cols) * fmt->tab_col_entry_size;
    QByteArray definizione;
    guint32 pagina = guint32(tabella->entry->table_pg);
    for (guint32 lette = 0; definizione.size() < fine && pagina != 0 && lette < pagineFile; ++lette) {
        if (mdb_read_pg(mdb, pagina) != fmt->pg_size || mdb->pg_buf[0] != MDB_PAGE_TABLE)
            break;
        const int da = definizione.isEmpty() ? 0 : 8;
        definizione.append(reinterpret_cast<const char*>(mdb->pg_buf) + da, qsizetype(fmt->pg_size) - da);
        pagina = guint32(mdb_get_int32(mdb->pg_buf, 4));
    }
    if (definizione.size() < fine)
        return calcolate; // libmdb read the same columns: it cannot be short here
    for (guint c = 0; c < tabella->num_cols; ++c) {
        const qsizetype voce = inizio + qsizetype(c) * fmt->tab_col_entry_size;
        if (quint8(definizione[voce + fmt->col_flags_offset + 1]) & Calcolata)
            calcolate.insert(quint8(definizione[voce + fmt->col_num_offset]));
    }
    return calcolate;
}

} // namespace

namespace {

// What the reading hands over, as it goes: first the file's version with the names of the
// tables not asked for and how many were, then each table asked for and its rows.
struct Raccolta {
    std::function<void(int versione, const QStringList& altre, qint32 tabelle)> inizio;
    std::function<void(const Jet::Tabella& tabella)> tabella; // without rows
    std::function<void(const QList<Jet::Valore>& riga)> riga;
    std::function<void()> fineTabella;
};

Esito<void> leggiIn(const QString& percorso, const QStringList& nomi, const Raccolta& raccolta) {
    if (!Jet::haIntestazione(percorso))
        return Errore{QStringLiteral("non è un database di Microsoft Access")};
    // Names of tables and columns come through libmdb as UTF-8; an Access 97 file keeps its
    // texts in the Western code page of the machine that wrote it, unless the user names
    // another one.
    qputenv("MDBICONV", "UTF-8");
    if (qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "CP1252");

    // libmdb turns the five bytes Windows-1252 leaves undefined into "?"; Windows, and ICU
    // behind Qt, map them to the control characters of the same value.
    const QByteArray nomeCodifica = qgetenv("MDB_JET3_CHARSET");
    QStringDecoder codifica(nomeCodifica.constData(), QStringConverter::Flag::Stateless);
    if (!codifica.isValid())
        return Errore{QStringLiteral("la codifica %1 non è nota").arg(QString::fromLatin1(nomeCodifica))};

    std::unique_ptr<MdbHandle, ChiudiMdb> mdb(mdb_open(QFile::encodeName(percorso).constData(), MDB_NOFLAGS));
    if (!mdb)
        return Errore{QStringLiteral("il file non si apre come database di Microsoft Access")};

    const guint32 pagineFile = guint32(QFileInfo(percorso).size() / mdb->fmt->pg_size);
    const int versione = mdb->f->jet_version == MDB_VER_JET3 ? 3 : 4;
    // The catalog is read once: libmdb frees it on every new reading, and with it the
    // entries that earlier table handles point to.
    GPtrArray* catalogo = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalogo)
        return Errore{QStringLiteral("l'elenco delle tabelle non si può leggere")};
    // The names first: the tables not asked for go before the others' rows.
    QStringList altre;
    qint32 chieste = 0;
    for (guint i = 0; i < catalogo->len; ++i) {
        auto* voce = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalogo, i));
        if (!mdb_is_user_table(voce))
            continue;
        const QString nome = QString::fromUtf8(voce->object_name);
        if (nomi.contains(nome, Qt::CaseInsensitive))
            ++chieste;
        else
            altre << nome;
    }
    raccolta.inizio(versione, altre, chieste);
    for (guint i = 0; i < catalogo->len; ++i) {
        auto* voce = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalogo, i));
        if (!mdb_is_user_table(voce))
            continue;
        const QString nome = QString::fromUtf8(voce->object_name);
        if (!nomi.contains(nome, Qt::CaseInsensitive))
            continue;
        std::unique_ptr<MdbTableDef, LiberaTabella> tabella(mdb_read_table(voce));
        if (!tabella || !mdb_read_columns(tabella.get()))
            return Errore{QStringLiteral("la definizione della tabella %1 non si può leggere").arg(nome)};
        Jet::Tabella t;
        t.nome = nome;
        t.righeDichiarate = tabella->num_rows;
        for (guint c = 0; c < tabella->num_cols; ++c) {
            const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(tabella->columns, c));
            t.colonne << Jet::Colonna{QString::fromUtf8(col->name), quint8(col->col_type)};
        }
        raccolta.tabella(t);
        qint64 contate = 0;
        const auto lette = Lettura(mdb.get(), tabella.get(), pagineFile, codifica,
                                   colonneCalcolate(mdb.get(), tabella.get(), pagineFile))
                               .righe([&](const QList<Jet::Valore>& riga) {
                                   ++contate;
                                   raccolta.riga(riga);
                               });
        if (!lette)
            return Errore{QStringLiteral("tabella %1, %2").arg(nome, lette.errore())};
        // Fewer rows than the definition states: pages of the table are lost or unreadable.
        // (More is no harm: an unclean close can leave the count behind, even at 0.)
        if (contate < t.righeDichiarate)
            return Errore{QStringLiteral("la tabella %1 dichiara %2 righe, se ne leggono %3: il file è "
                                         "danneggiato")
                              .arg(nome)
                              .arg(t.righeDichiarate)
                              .arg(contate)};
        raccolta.fineTabella();
    }
    return {};
}

} // namespace

Esito<Jet::Database> leggi(const QString& percorso, const QStringList& nomi) {
    Jet::Database dati;
    Raccolta raccolta;
    raccolta.inizio = [&](int versione, const QStringList& altre, qint32) {
        dati.versione = versione;
        dati.altreTabelle = altre;
    };
    raccolta.tabella = [&](const Jet::Tabella& t) { dati.tabelle << t; };
    raccolta.riga = [&](const QList<Jet::Valore>& riga) { dati.tabelle.last().righe << riga; };
    raccolta.fineTabella = [] {};
    if (const auto letto = leggiIn(percorso, nomi, raccolta); !letto)
        return Errore{letto.errore()};
    return dati;
}

Esito<void> leggiIn(const QString& percorso, const QStringList& nomi, QIODevice& uscita) {
    std::optional<Jet::ScritturaFlusso> flusso;
    Raccolta raccolta;
    raccolta.inizio = [&](int versione, const QStringList& altre, qint32 tabelle) {
        flusso.emplace(uscita, versione, altre, tabelle);
    };
    raccolta.tabella = [&](const Jet::Tabella& t) { flusso->inizioTabella(t); };
    raccolta.riga = [&](const QList<Jet::Valore>& riga) { flusso->riga(riga); };
    raccolta.fineTabella = [&] { flusso->fineTabella(); };
    if (const auto letto = leggiIn(percorso, nomi, raccolta); !letto)
        return letto;
    if (!flusso || !flusso->riuscita())
        return Errore{QStringLiteral("i dati letti non si possono passare: %1")
                          .arg(motivoDiSistema(uscita.errorString()))};
    return {};
}

} // namespace offertix::LettoreJet
