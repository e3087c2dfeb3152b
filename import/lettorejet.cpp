#include "import/lettorejet.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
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

struct ChiudiMdb {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct LiberaTabella {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

QString daUtf8(const char* testo, int lunghezza) {
    QString s = QString::fromUtf8(testo, lunghezza);
    if (s.isNull())
        s = QStringLiteral(""); // an empty text is a text, never NULL
    return s;
}

class Lettura {
public:
    Lettura(MdbHandle* mdb, MdbTableDef* tabella, guint32 pagineFile)
        : m_mdb(mdb), m_tabella(tabella), m_pagineFile(pagineFile) {}

    Esito<QList<QList<Jet::Valore>>> righe() {
        QList<QList<Jet::Valore>> righe;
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
                    righe << **riga;
            }
        }
        return righe;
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
        // A Yes/No column has no data: its null bit is its value.
        if (col->col_type == MDB_BOOL)
            return Jet::Valore::daIntero(campo.is_null ? 0 : 1);
        if (campo.is_null)
            return Jet::Valore::nullo();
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
        case MDB_TEXT: {
            // UTF-8 needs at most three bytes for each UCS-2 pair or code-page byte.
            std::vector<char> testo(size_t(campo.siz) * 3 + 8);
            const int n = mdb_unicode2ascii(m_mdb, reinterpret_cast<const char*>(pagina + da),
                                            size_t(campo.siz), testo.data(), testo.size() - 1);
            return Jet::Valore::daTesto(daUtf8(testo.data(), n));
        }
        case MDB_MEMO: {
            char* testo = mdb_col_to_string(m_mdb, m_mdb->pg_buf, da, MDB_MEMO, campo.siz);
            if (!testo)
                return Errore{QStringLiteral("il testo lungo non si può leggere")};
            Jet::Valore v = Jet::Valore::daTesto(daUtf8(testo, int(qstrlen(testo))));
            g_free(testo);
            return v;
        }
        default:
            return Jet::Valore::illeggibile(QStringLiteral("dato di tipo %1, %2 byte")
                                                .arg(Jet::nomeTipo(quint8(col->col_type)))
                                                .arg(campo.siz));
        }
    }

    MdbHandle* m_mdb;
    MdbTableDef* m_tabella;
    guint32 m_pagineFile;
};

} // namespace

Esito<Jet::Database> leggi(const QString& percorso, const QStringList& nomi) {
    if (!Jet::haIntestazione(percorso))
        return Errore{QStringLiteral("non è un database di Microsoft Access")};
    // Texts come as UTF-8; an Access 97 file keeps them in the Western code page of the
    // machine that wrote it, unless the user names another one.
    qputenv("MDBICONV", "UTF-8");
    if (qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "CP1252");

    std::unique_ptr<MdbHandle, ChiudiMdb> mdb(mdb_open(QFile::encodeName(percorso).constData(), MDB_NOFLAGS));
    if (!mdb)
        return Errore{QStringLiteral("il file non si apre come database di Microsoft Access")};

    const guint32 pagineFile = guint32(QFileInfo(percorso).size() / mdb->fmt->pg_size);
    Jet::Database dati;
    dati.versione = mdb->f->jet_version == MDB_VER_JET3 ? 3 : 4;
    // The catalog is read once: libmdb frees it on every new reading, and with it the
    // entries that earlier table handles point to.
    GPtrArray* catalogo = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalogo)
        return Errore{QStringLiteral("l'elenco delle tabelle non si può leggere")};
    for (guint i = 0; i < catalogo->len; ++i) {
        auto* voce = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalogo, i));
        if (!mdb_is_user_table(voce))
            continue;
        const QString nome = QString::fromUtf8(voce->object_name);
        if (!nomi.contains(nome, Qt::CaseInsensitive)) {
            dati.altreTabelle << nome;
            continue;
        }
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
        auto righe = Lettura(mdb.get(), tabella.get(), pagineFile).righe();
        if (!righe)
            return Errore{QStringLiteral("tabella %1, %2").arg(nome, righe.errore())};
        t.righe = std::move(righe).valore();
        dati.tabelle << t;
    }
    return dati;
}

} // namespace offertix::LettoreJet
