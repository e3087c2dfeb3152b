#include "store/elencocompatto.h"

#include "store/archivio.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#ifdef OFFERTIX_SQLITE_DIRETTO
#include <sqlite3.h>
#endif

namespace offertix {

void ElencoCompatto::aggiungi(qint32 codice, QStringView descr) {
    m_codici.push_back(codice);
    if (!m_largo) {
        const qsizetype inizio = m_stretti.size();
        m_stretti.resize(inizio + descr.size());
        char* dove = m_stretti.data() + inizio;
        bool stretta = true;
        for (const QChar c : descr) {
            if (c.unicode() > 0xff) {
                stretta = false;
                break;
            }
            *dove++ = char(c.unicode());
        }
        if (stretta) {
            m_inizi.push_back(quint32(m_stretti.size()));
            return;
        }
        // The first description beyond Latin-1: the ones before move to UTF-16, once.
        m_stretti.resize(inizio);
        m_testi.reserve(std::max(m_caratteri, inizio + descr.size()));
        m_testi.append(QLatin1StringView(m_stretti));
        m_stretti = QByteArray();
        m_largo = true;
    }
    m_testi.append(descr);
    m_inizi.push_back(quint32(m_testi.size()));
}

void ElencoCompatto::riserva(qsizetype modelli, qsizetype caratteri) {
    m_codici.reserve(size_t(modelli));
    m_inizi.reserve(size_t(modelli) + 1);
    m_caratteri = caratteri;
    if (m_largo)
        m_testi.reserve(caratteri);
    else
        m_stretti.reserve(caratteri);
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
        // New files keep UTF-16, which SQLite then hands over unconverted.
        const auto* testo = static_cast<const QChar*>(sqlite3_column_text16(s, 1));
        const qsizetype lunghezza = sqlite3_column_bytes16(s, 1) / 2;
        elenco.aggiungi(qint32(sqlite3_column_int64(s, 0)), QStringView(testo, testo ? lunghezza : 0));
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
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* maniglia = *static_cast<sqlite3* const*>(h.constData());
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
