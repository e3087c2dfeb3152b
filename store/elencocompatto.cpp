/*
 * Holds codes and descriptions in little memory and reads any row back by its index. Codes are
 * kept as runs of consecutive numbers until one code per row is smaller; lengths take a byte each,
 * with a side list for long ones; the texts lie end to end and are found from block starts.
 * aggiungi() keeps all of these in step, so rows can only be appended.
 */
#include "store/elencocompatto.h"

#include "store/archivio.h"
#include "store/motore.h"

#include <QSqlDatabase>
#include <algorithm>

namespace offertix {

qint32 ElencoCompatto::codice(qsizetype i) const {
    if (m_codiciUnoPerUno)
        return m_codici[size_t(i)];
    // The last run that starts at or before row i.
    const auto dopo = std::upper_bound(m_serie.begin(), m_serie.end(), i,
                                       [](qsizetype riga, const Serie& s) { return riga < s.riga; });
    // The first run starts at row 0, so a valid row always has a run before dopo. With runs (row
    // 0, code 10) and (row 3, code 20), row 4 falls in the second and gives 20 + 1 = 21.
    const Serie& s = *(dopo - 1);
    return qint32(qint64(s.codice) + (i - s.riga));
}

qsizetype ElencoCompatto::lunghezza(qsizetype i) const {
    const quint8 l = m_lunghezze[size_t(i)];
    if (l < 255)
        return l;
    // 255 means that the true length is in m_lunghe. Its entries are in row order because rows are
    // appended, which the binary search needs.
    const auto trovata = std::lower_bound(m_lunghe.begin(), m_lunghe.end(), i,
                                          [](const Lunga& l, qsizetype riga) { return l.riga < riga; });
    return qsizetype(trovata->lunghezza);
}

qsizetype ElencoCompatto::inizio(qsizetype i) const {
    const qsizetype blocco = i / Blocco;
    // Only block starts are stored; the lengths of the earlier rows in the block are added, at
    // most Blocco - 1 of them.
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
    // Compared in 64 bits, so that adding 1 to the largest qint32 cannot overflow.
    if (m_righe > 0 && qint64(codice) == qint64(this->codice(m_righe - 1)) + 1)
        return; // the run goes on
    m_serie.push_back({qint32(m_righe), codice});
    // Runs so short that one code per model takes less room: from now on, one per model.
    if (m_serie.size() > 16 && m_serie.size() * sizeof(Serie) > size_t(m_righe + 1) * sizeof(qint32)) {
        std::vector<qint32> codici;
        codici.reserve(size_t(std::max(m_riservate, m_righe + 1)));
        for (size_t k = 0; k < m_serie.size(); ++k) {
            const Serie& s = m_serie[k];
            // The row being added is not yet counted in m_righe, hence the + 1 for the last run.
            // With runs (0, 10) and (3, 20) and m_righe at 3, the codes come out as 10, 11, 12,
            // 20.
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
    // Must come before ++m_righe, since it takes m_righe as the index of the new row.
    aggiungiCodice(codice);
    const qsizetype inizio = m_testi.size();
    if (m_righe % Blocco == 0)
        m_blocchi.push_back(quint32(inizio));
    const qsizetype quanti = descr.size();
    // A length of 254 fits the byte; 255 and 300 both store 255 and put the real figure in
    // m_lunghe.
    m_lunghezze.push_back(quint8(std::min<qsizetype>(quanti, 255)));
    if (quanti >= 255)
        m_lunghe.push_back({qint32(m_righe), quint32(quanti)});
    ++m_righe;
    m_testi.aggiungi(descr);
}

void ElencoCompatto::riserva(qsizetype modelli, qsizetype caratteri) {
    // Remembered because the codes may switch to one per row later, and that vector is then
    // reserved at full size.
    m_riservate = modelli;
    if (m_codiciUnoPerUno)
        m_codici.reserve(size_t(modelli));
    m_lunghezze.reserve(size_t(modelli));
    m_blocchi.reserve(size_t(modelli / Blocco + 1));
    m_testi.riserva(caratteri);
}

Esito<ElencoCompatto> ElencoCompatto::leggi(const Archivio& archivio) {
    // The engine's own way first; a failure is then reported the store's way.
    {
        // A list of its own, so that rows left by a failed attempt are dropped and do not mix with
        // those read below.
        ElencoCompatto elenco;
        if (archivio.m_motore->elencoCompatto(QSqlDatabase::database(archivio.m_connessione, false), elenco))
            return elenco;
    }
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
