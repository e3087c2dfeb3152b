#pragma once
// ElencoCompatto: every model's code and description in table order, held compactly for the
// main window's two lists: the codes in one array, the descriptions back to back in one
// buffer, of one byte per character while every description is Latin-1 (a shop's register
// nearly always is), of UTF-16 from the first one that is not. A register of 100,000 models
// takes a few megabytes and no string per model; a list formats only the entries it shows.

#include "core/esito.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

struct sqlite3;

namespace offertix {

class Archivio;

class ElencoCompatto {
public:
    // Reads the register's models in table order. With a SQLite file they come through
    // SQLite's own interface on the store's connection, the texts as the file keeps them;
    // otherwise, and to report a failure the store's way, through Archivio::modelli().
    // When the store opened with its check aside, the list read on the check's connection
    // comes first, once (see Archivio::elencoInArrivo).
    static Esito<ElencoCompatto> leggi(const Archivio& archivio);
    // The same read on a SQLite connection of the caller's; false when a statement failed (then
    // elenco holds what was read before the failure).
    static bool leggiDa(sqlite3* connessione, ElencoCompatto& elenco);

    qsizetype size() const { return qsizetype(m_codici.size()); }
    bool isEmpty() const { return m_codici.empty(); }
    qint32 codice(qsizetype i) const { return m_codici[size_t(i)]; }
    QString descrizione(qsizetype i) const {
        const qsizetype da = m_inizi[size_t(i)], lunghezza = m_inizi[size_t(i) + 1] - da;
        return m_largo ? QString(m_testi.constData() + da, lunghezza)
                       : QString::fromLatin1(m_stretti.constData() + da, lunghezza);
    }

    // Adds a model at the end.
    void aggiungi(qint32 codice, QStringView descr);
    void riserva(qsizetype modelli, qsizetype caratteri);

private:
    std::vector<qint32> m_codici;
    // m_inizi[i] .. m_inizi[i + 1]: the i-th description in the buffer in use.
    std::vector<quint32> m_inizi{0};
    QByteArray m_stretti; // Latin-1, while every description is
    QString m_testi;      // UTF-16, from the first description that is not Latin-1 (m_largo)
    bool m_largo = false;
    qsizetype m_caratteri = 0; // the room asked for
};

} // namespace offertix
