#pragma once
// ElencoCompatto: every model's code and description in table order, held compactly for the
// main window's two lists: the codes as the runs they make (or one array), the descriptions
// back to back in one buffer, of one byte per character while every description is Latin-1 (a
// shop's register nearly always is), of UTF-16 from the first one that is not, with a byte of
// length each. A register of 100,000 models takes about a byte per model beside its
// descriptions' characters, and no string per model; a list formats only the entries it shows.

#include "core/esito.h"
#include "core/testicompatti.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace offertix {

class Archivio;

class ElencoCompatto {
public:
    // Reads the register's models in table order: through the engine's own way where it has
    // one (a SQLite file's interface, the texts as the file keeps them), otherwise, and to
    // report a failure the store's way, through Archivio::modelli().
    // A list read aside at the opening is the opening's (Apertura::leggiElenco).
    static Esito<ElencoCompatto> leggi(const Archivio& archivio);

    qsizetype size() const { return m_righe; }
    bool isEmpty() const { return m_righe == 0; }
    qint32 codice(qsizetype i) const;
    QString descrizione(qsizetype i) const;

    // Adds a model at the end.
    void aggiungi(qint32 codice, QStringView descr);
    void riserva(qsizetype modelli, qsizetype caratteri);

private:
    // Where the i-th description starts in the buffer in use, and how long it is.
    qsizetype inizio(qsizetype i) const;
    qsizetype lunghezza(qsizetype i) const;
    void aggiungiCodice(qint32 codice);

    qsizetype m_righe = 0;
    qsizetype m_riservate = 0; // the models asked room for
    // The codes. While they go up by one from a model to the next, as the codes a register
    // gives in order do, only where each such run starts (a register of 100,000 models with a
    // few gaps takes a few hundred bytes); once the runs would take more room than the codes
    // themselves, one code per model.
    struct Serie {
        qint32 riga;
        qint32 codice;
    };
    std::vector<Serie> m_serie;
    std::vector<qint32> m_codici;
    bool m_codiciUnoPerUno = false;
    // The descriptions, back to back in the buffer in use: each one's length in a byte (255:
    // the length is in m_lunghe, by row), and where every Blocco-th one starts.
    static constexpr qsizetype Blocco = 64;
    std::vector<quint8> m_lunghezze;
    std::vector<quint32> m_blocchi;
    struct Lunga {
        qint32 riga;
        quint32 lunghezza;
    };
    std::vector<Lunga> m_lunghe; // in row order
    TestiCompatti m_testi;
};

} // namespace offertix
