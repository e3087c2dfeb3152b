#include "store/elencocompatto.h"

#include "store/archivio.h"
#include "store/archiviointerno.h"

#include <QSqlDatabase>
#include <algorithm>
#ifdef OFFERTIX_SQLITE_DIRETTO
#include <sqlite3.h>
#endif

namespace offertix {

qint32 ElencoCompatto::codice(qsizetype i) const {
    if (m_codiciUnoPerUno)
        return m_codici[size_t(i)];
    // The last run that starts at or before row i.
    const auto dopo = std::upper_bound(m_serie.begin(), m_serie.end(), i,
                                       [](qsizetype riga, const Serie& s) { return riga < s.riga; });
    const Serie& s = *(dopo - 1);
    return qint32(qint64(s.codice) + (i - s.riga));
}

qsizetype ElencoCompatto::lunghezza(qsizetype i) const {
    const quint8 l = m_lunghezze[size_t(i)];
    if (l < 255)
        return l;
    const auto trovata = std::lower_bound(m_lunghe.begin(), m_lunghe.end(), i,
                                          [](const Lunga& l, qsizetype riga) { return l.riga < riga; });
    return qsizetype(trovata->lunghezza);
}

qsizetype ElencoCompatto::inizio(qsizetype i) const {
    const qsizetype blocco = i / Blocco;
    qsizetype da = m_blocchi[size_t(blocco)];
    for (qsizetype j = blocco * Blocco; j < i; ++j)
        da += lunghezza(j);
    return da;
}

QString ElencoCompatto::descrizione(qsizetype i) const {
    const qsizetype da = inizio(i), quanti = lunghezza(i);
    return m_testi.testo(da, quanti);
}

void ElencoCompatto::aggiungiCodice(qint32 codice) {
    if (m_codiciUnoPerUno) {
        m_codici.push_back(codice);
        return;
    }
    if (m_righe > 0 && qint64(codice) == qint64(this->codice(m_righe - 1)) + 1)
        return; // the run goes on
    m_serie.push_back({qint32(m_righe), codice});
    // Runs so short that one code per model takes less room: from now on, one per model.
    if (m_serie.size() > 16 && m_serie.size() * sizeof(Serie) > size_t(m_righe + 1) * sizeof(qint32)) {
        std::vector<qint32> codici;
        codici.reserve(size_t(std::max(m_riservate, m_righe + 1)));
        for (size_t k = 0; k < m_serie.size(); ++k) {
            const Serie& s = m_serie[k];
            const qsizetype fine = k + 1 < m_serie.size() ? m_serie[k + 1].riga : m_righe + 1;
            for (qsizetype i = s.riga; i < fine; ++i)
                codici.push_back(qint32(qint64(s.codice) + (i - s.riga)));
        }
        m_codici = std::move(codici);
        m_serie = {};
        m_codiciUnoPerUno = true;
    }
}

void ElencoCompatto::aggiungi(qint32 codice, QStringView descr) {
    aggiungiCodice(codice);
    const qsizetype inizio = m_testi.size();
    if (m_righe % Blocco == 0)
        m_blocchi.push_back(quint32(inizio));
    const qsizetype quanti = descr.size();
    m_lunghezze.push_back(quint8(std::min<qsizetype>(quanti, 255)));
    if (quanti >= 255)
        m_lunghe.push_back({qint32(m_righe), quint32(quanti)});
    ++m_righe;
    m_testi.aggiungi(descr);
}

void ElencoCompatto::riserva(qsizetype modelli, qsizetype caratteri) {
    m_riservate = modelli;
    if (m_codiciUnoPerUno)
        m_codici.reserve(size_t(modelli));
    m_lunghezze.reserve(size_t(modelli));
    m_blocchi.reserve(size_t(modelli / Blocco + 1));
    m_testi.riserva(caratteri);
}

#ifdef OFFERTIX_SQLITE_DIRETTO
bool ElencoCompatto::leggiDa(sqlite3* maniglia, ElencoCompatto& elenco) {
    sqlite3_stmt* s = nullptr;
    // Room for every entry at once: growing by doubling would hold the old and the new block
    // together at each step, a peak of memory for a large register. The largest rowid bounds
    // the count (models deleted leave gaps) and is found in the table's last page; room asked
    // for and never written takes no memory. A register whose rowids run far beyond its
    // models is counted instead. The texts' room is a guess at a description's length.
    qint64 posti = -1;
    if (sqlite3_prepare_v2(maniglia, "SELECT max(rowid) FROM Modello", -1, &s, nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_step(s) == SQLITE_ROW)
        posti = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    if (posti > 20'000'000) {
        if (sqlite3_prepare_v2(maniglia, "SELECT COUNT(*) FROM Modello", -1, &s, nullptr) != SQLITE_OK)
            return false;
        if (sqlite3_step(s) == SQLITE_ROW)
            posti = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    if (posti > 0)
        elenco.riserva(qsizetype(posti), qsizetype(posti) * 32);
    // The table is read once from end to end: SQLite's page cache would only hold the pages
    // behind the read (two megabytes at the peak of the start with a large register). Kept
    // small for the read, then as it was.
    int cache = 0;
    if (sqlite3_prepare_v2(maniglia, "PRAGMA cache_size", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        cache = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    // Only made smaller: a cache already below it (in KiB, negative) stays. A positive size
    // counts pages, of a kilobyte at least.
    if (cache >= -128 && cache <= 128)
        cache = 0;
    if (cache != 0)
        sqlite3_exec(maniglia, "PRAGMA cache_size = -128", nullptr, nullptr, nullptr);
    struct Rimetti {
        sqlite3* maniglia;
        int cache;
        ~Rimetti() {
            if (cache != 0)
                sqlite3_exec(maniglia, QByteArray("PRAGMA cache_size = " + QByteArray::number(cache)).constData(),
                             nullptr, nullptr, nullptr);
        }
    } rimetti{maniglia, cache};
    if (sqlite3_prepare_v2(maniglia, "SELECT codice, descr FROM Modello ORDER BY rowid", -1, &s, nullptr) !=
        SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        elenco.aggiungi(qint32(sqlite3_column_int64(s, 0)), testoSqlite(s, 1));
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}
#else
bool ElencoCompatto::leggiDa(sqlite3*, ElencoCompatto&) {
    return false;
}
#endif

namespace {

#ifdef OFFERTIX_SQLITE_DIRETTO
// Reads the list off SQLite's handle under the Qt connection; false when this connection has
// none (another engine) or a statement failed, and then the caller goes through Qt SQL, which
// reports the failure as every other operation does.
bool leggiSqlite(const QSqlDatabase& db, ElencoCompatto& elenco) {
    sqlite3* maniglia = manigliaSqlite(db);
    return maniglia && ElencoCompatto::leggiDa(maniglia, elenco);
}
#endif

} // namespace

Esito<ElencoCompatto> ElencoCompatto::leggi(const Archivio& archivio) {
    if (auto letto = archivio.prendiElencoInDisparte())
        return std::move(*letto);
#ifdef OFFERTIX_SQLITE_DIRETTO
    {
        ElencoCompatto elenco;
        if (leggiSqlite(QSqlDatabase::database(archivio.m_connessione, false), elenco))
            return elenco;
    }
#endif
    const auto modelli = archivio.modelli();
    if (!modelli)
        return Errore{modelli.errore()};
    ElencoCompatto elenco;
    qsizetype caratteri = 0;
    for (const Modello& m : *modelli)
        caratteri += m.descr.size();
    elenco.riserva(modelli->size(), caratteri);
    for (const Modello& m : *modelli)
        elenco.aggiungi(m.codice, m.descr);
    return elenco;
}

} // namespace offertix
