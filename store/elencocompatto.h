#pragma once
// ElencoCompatto: every model's code and description in table order, held compactly for the
// main window's two lists: the codes in one array, the descriptions back to back in one
// UTF-16 buffer. A register of 100,000 models takes a few megabytes and no string per model;
// a list formats only the entries it shows.

#include "core/esito.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace offertix {

class Archivio;

class ElencoCompatto {
public:
    // Reads the register's models in table order. With a SQLite file they come through
    // SQLite's own interface on the store's connection, the texts as the file keeps them;
    // otherwise, and to report a failure the store's way, through Archivio::modelli().
    static Esito<ElencoCompatto> leggi(const Archivio& archivio);

    qsizetype size() const { return qsizetype(m_codici.size()); }
    bool isEmpty() const { return m_codici.empty(); }
    qint32 codice(qsizetype i) const { return m_codici[size_t(i)]; }
    QStringView descrizione(qsizetype i) const {
        return QStringView(m_testi).mid(m_inizi[size_t(i)], m_inizi[size_t(i) + 1] - m_inizi[size_t(i)]);
    }

    // Adds a model at the end.
    void aggiungi(qint32 codice, QStringView descr);
    void riserva(qsizetype modelli, qsizetype caratteri);

private:
    std::vector<qint32> m_codici;
    std::vector<quint32> m_inizi{0}; // m_inizi[i] .. m_inizi[i + 1]: the i-th description in m_testi
    QString m_testi;
};

} // namespace offertix
