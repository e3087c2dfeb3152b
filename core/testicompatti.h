#pragma once
// TestiCompatti: texts back to back in one buffer, each found by where it starts and how long
// it is. A byte a character while every text is Latin-1 (Italian, French, German texts are),
// two from the first that is not, when every text so far moves to UTF-16 at the same places.
// µ counts as not Latin-1: folded for a comparison that ignores case it becomes Greek mu,
// which a comparison of Latin-1 cannot give.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace offertix {

class TestiCompatti {
public:
    // Room for this many characters, in the form of the moment and in UTF-16 when the texts
    // move there. Room never written takes no memory.
    void riserva(qsizetype caratteri);
    void svuota();
    // Appends t and gives where it starts. Inline: a register's opening adds every text.
    qsizetype aggiungi(QStringView t) {
        if (m_larghi)
            return aggiungiLargo(t);
        const qsizetype inizio = m_stretti.size(), n = t.size();
        m_stretti.resize(inizio + n);
        char* d = m_stretti.data() + inizio;
        const char16_t* u = t.utf16();
        // Without a break, so the compiler can take several characters at a time.
        bool stretto = true;
        for (qsizetype i = 0; i < n; ++i) {
            stretto = stretto && u[i] < 0x100 && u[i] != 0xB5;
            d[i] = char(u[i]);
        }
        if (stretto)
            return inizio;
        m_stretti.resize(inizio);
        allarga(inizio + n);
        return aggiungiLargo(t);
    }
    qsizetype size() const { return m_larghi ? m_testi.size() : m_stretti.size(); }

    QString testo(qsizetype inizio, qsizetype n) const {
        return m_larghi ? QString(m_testi.constData() + inizio, n)
                        : QString::fromLatin1(m_stretti.constData() + inizio, n);
    }
    bool uguale(qsizetype inizio, qsizetype n, QStringView altro) const;
    int confronta(qsizetype a, qsizetype na, qsizetype b, qsizetype nb, Qt::CaseSensitivity cs) const;

private:
    // The first text beyond Latin-1: the ones before move to UTF-16, once.
    void allarga(qsizetype almeno);
    qsizetype aggiungiLargo(QStringView t);

    QByteArray m_stretti; // Latin-1, while every text is
    QString m_testi;      // UTF-16, from the first text that is not (m_larghi)
    bool m_larghi = false;
    qsizetype m_riserva = 0;
};

} // namespace offertix
