#include "import/datijet.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QtEndian>
#include <bit>

namespace offertix::Jet {

namespace {

constexpr quint32 Firma = 0x4f464a32; // "OFJ2": a change of layout changes the signature

void scriviValore(QDataStream& s, const Valore& v) {
    s << quint8(v.genere);
    switch (v.genere) {
    case Valore::Genere::Nullo:
        break;
    case Valore::Genere::Intero:
        s << qint64(v.intero);
        break;
    case Valore::Genere::Reale:
        // The bit pattern, so that the double arrives exactly as it was stored.
        s << quint64(std::bit_cast<quint64>(v.reale));
        break;
    case Valore::Genere::Testo:
    case Valore::Genere::Illeggibile:
        s << v.testo;
        break;
    }
}

} // namespace

bool haIntestazione(const QString& percorso) {
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray testa = file.read(20);
    return testa.size() == 20 && testa.at(0) == 0 &&
           (testa.mid(4, 15) == "Standard Jet DB" || testa.mid(4, 15) == "Standard ACE DB");
}

QString nomeTipo(quint8 tipo) {
    switch (Tipo(tipo)) {
    case Tipo::Booleano:
        return QStringLiteral("Sì/No");
    case Tipo::Byte:
        return QStringLiteral("Byte");
    case Tipo::Intero:
        return QStringLiteral("Intero");
    case Tipo::Lungo:
        return QStringLiteral("Intero lungo");
    case Tipo::Valuta:
        return QStringLiteral("Valuta");
    case Tipo::Singolo:
        return QStringLiteral("Precisione singola");
    case Tipo::Doppio:
        return QStringLiteral("Precisione doppia");
    case Tipo::DataOra:
        return QStringLiteral("Data/ora");
    case Tipo::Binario:
        return QStringLiteral("Binario");
    case Tipo::Testo:
        return QStringLiteral("Testo");
    case Tipo::Ole:
        return QStringLiteral("Oggetto OLE");
    case Tipo::Memo:
        return QStringLiteral("Memo");
    case Tipo::Guid:
        return QStringLiteral("ID replica");
    case Tipo::Numerico:
        return QStringLiteral("Decimale");
    }
    return QStringLiteral("tipo %1").arg(tipo);
}

bool Valore::operator==(const Valore& altro) const {
    if (genere != altro.genere)
        return false;
    switch (genere) {
    case Genere::Nullo:
        return true;
    case Genere::Intero:
        return intero == altro.intero;
    case Genere::Reale:
        return std::bit_cast<quint64>(reale) == std::bit_cast<quint64>(altro.reale);
    case Genere::Testo:
    case Genere::Illeggibile:
        return testo == altro.testo && testo.isNull() == altro.testo.isNull();
    }
    return false;
}

QByteArray serializza(const Database& dati) {
    QByteArray byte;
    QBuffer buffer(&byte);
    buffer.open(QIODevice::ReadWrite);
    ScritturaFlusso s(buffer, dati.versione, dati.altreTabelle, qint32(dati.tabelle.size()));
    for (const Tabella& t : dati.tabelle) {
        s.inizioTabella(t);
        for (const auto& riga : t.righe)
            s.riga(riga);
        s.fineTabella();
    }
    buffer.close();
    return byte;
}

Esito<Database> deserializza(const QByteArray& byte) {
    QByteArray copia = byte;
    QBuffer buffer(&copia);
    buffer.open(QIODevice::ReadOnly);
    const auto aperta = SorgenteFlusso::apri(buffer);
    if (!aperta)
        return Errore{aperta.errore()};
    const SorgenteFlusso& sorgente = **aperta;
    Database dati;
    dati.versione = sorgente.versione();
    dati.altreTabelle = sorgente.altreTabelle();
    for (qsizetype i = 0; i < sorgente.tabelle().size(); ++i) {
        Tabella t = sorgente.tabelle()[i];
        t.righe.reserve(sorgente.numeroRighe(i));
        if (auto lette = sorgente.righe(i, [&](const QList<Valore>& riga) { t.righe << riga; }); !lette)
            return Errore{lette.errore()};
        dati.tabelle << t;
    }
    return dati;
}

SorgenteInMemoria::SorgenteInMemoria(const Database& dati) : m_dati(dati) {
    for (const Tabella& t : dati.tabelle)
        m_tabelle << Tabella{t.nome, t.colonne, {}, t.righeDichiarate};
}

qint64 SorgenteInMemoria::numeroRighe(qsizetype tabella) const {
    return m_dati.tabelle[tabella].righe.size();
}

Esito<void> SorgenteInMemoria::righe(qsizetype tabella,
                                     const std::function<void(const QList<Valore>& riga)>& ogni) const {
    for (const QList<Valore>& riga : m_dati.tabelle[tabella].righe)
        ogni(riga);
    return {};
}

namespace {

// The rows as QDataStream wrote them (big-endian, QString as its byte length and UTF-16),
// read straight from the bytes: one read per table instead of one per value.
class Grezzi {
public:
    Grezzi(const char* inizio, const char* fine) : m_p(inizio), m_fine(fine) {}
    bool finiti() const { return m_p == m_fine; }

    template <class T> bool numero(T& v) {
        if (m_fine - m_p < qsizetype(sizeof(T)))
            return false;
        v = qFromBigEndian<T>(m_p);
        m_p += sizeof(T);
        return true;
    }

    bool testo(QString& t) {
        quint32 byte = 0;
        if (!numero(byte))
            return false;
        if (byte == 0xffffffffu) {
            t = QString();
            return true;
        }
        if (byte % 2 || m_fine - m_p < qsizetype(byte))
            return false;
        if (byte == 0) {
            t = QStringLiteral("");
            return true;
        }
        t = QString(qsizetype(byte / 2), Qt::Uninitialized);
        char16_t* c = reinterpret_cast<char16_t*>(t.data());
        for (quint32 i = 0; i < byte / 2; ++i)
            c[i] = qFromBigEndian<char16_t>(m_p + 2 * i);
        m_p += byte;
        return true;
    }

    bool valore(Valore& v) {
        v = Valore(); // the same row is filled again and again: nothing of the last one stays
        quint8 genere = 0;
        if (!numero(genere) || genere > quint8(Valore::Genere::Illeggibile))
            return false;
        v.genere = Valore::Genere(genere);
        switch (v.genere) {
        case Valore::Genere::Nullo:
            return true;
        case Valore::Genere::Intero:
            return numero(v.intero);
        case Valore::Genere::Reale: {
            quint64 bit = 0;
            if (!numero(bit))
                return false;
            v.reale = std::bit_cast<double>(bit);
            return true;
        }
        case Valore::Genere::Testo:
        case Valore::Genere::Illeggibile:
            return testo(v.testo);
        }
        return false;
    }

private:
    const char* m_p;
    const char* m_fine;
};

} // namespace

Esito<std::unique_ptr<SorgenteFlusso>> SorgenteFlusso::apri(QIODevice& dispositivo) {
    const Errore guasto{QStringLiteral("i dati letti dal file sono incompleti")};
    std::unique_ptr<SorgenteFlusso> f(new SorgenteFlusso(dispositivo));
    if (!dispositivo.seek(0))
        return guasto;
    QDataStream s(&dispositivo);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 firma = 0;
    qint32 versione = 0, tabelle = 0;
    s >> firma >> versione >> f->m_altre >> tabelle;
    if (s.status() != QDataStream::Ok || firma != Firma || tabelle < 0)
        return guasto;
    f->m_versione = versione;
    for (qint32 i = 0; i < tabelle; ++i) {
        Tabella t;
        qint32 colonne = 0;
        s >> t.nome >> t.righeDichiarate >> colonne;
        if (s.status() != QDataStream::Ok || colonne < 0)
            return guasto;
        for (qint32 c = 0; c < colonne; ++c) {
            Colonna col;
            s >> col.nome >> col.tipo;
            t.colonne << col;
        }
        qint64 righe = 0, byte = 0;
        s >> righe >> byte;
        const qint64 inizio = dispositivo.pos();
        // The rows are read when asked for: here only their extent is checked.
        if (s.status() != QDataStream::Ok || righe < 0 || byte < 0 || byte > dispositivo.size() - inizio ||
            !dispositivo.seek(inizio + byte))
            return guasto;
        f->m_tabelle << t;
        f->m_righe << righe;
        f->m_inizio << inizio;
        f->m_byte << byte;
    }
    if (!dispositivo.atEnd())
        return guasto;
    return f;
}

Esito<void> SorgenteFlusso::righe(qsizetype tabella,
                                  const std::function<void(const QList<Valore>& riga)>& ogni) const {
    const Errore guasto{QStringLiteral("i dati letti dal file sono incompleti")};
    if (!m_dispositivo.seek(m_inizio[tabella]))
        return guasto;
    const QByteArray byte = m_dispositivo.read(m_byte[tabella]);
    if (byte.size() != m_byte[tabella])
        return guasto;
    Grezzi g(byte.constData(), byte.constData() + byte.size());
    const qint32 colonne = qint32(m_tabelle[tabella].colonne.size());
    QList<Valore> riga(colonne);
    for (qint64 r = 0; r < m_righe[tabella]; ++r) {
        qint32 valori = 0;
        if (!g.numero(valori) || valori != colonne)
            return guasto;
        for (Valore& v : riga)
            if (!g.valore(v))
                return guasto;
        ogni(riga);
    }
    if (!g.finiti())
        return guasto;
    return {};
}

ScritturaFlusso::ScritturaFlusso(QIODevice& dispositivo, int versione, const QStringList& altreTabelle,
                                 qint32 tabelle)
    : m_flusso(&dispositivo) {
    m_flusso.setVersion(QDataStream::Qt_6_4);
    m_flusso << Firma << qint32(versione) << altreTabelle << tabelle;
}

void ScritturaFlusso::inizioTabella(const Tabella& t) {
    m_flusso << t.nome << qint64(t.righeDichiarate) << qint32(t.colonne.size());
    for (const Colonna& c : t.colonne)
        m_flusso << c.nome << quint8(c.tipo);
    m_posizioneConto = m_flusso.device()->pos();
    m_righe = 0;
    m_flusso << qint64(0) << qint64(0); // rows and their bytes, filled in by fineTabella
}

void ScritturaFlusso::riga(const QList<Valore>& valori) {
    m_flusso << qint32(valori.size());
    for (const Valore& v : valori)
        scriviValore(m_flusso, v);
    ++m_righe;
}

void ScritturaFlusso::fineTabella() {
    QIODevice* d = m_flusso.device();
    const qint64 fine = d->pos();
    if (!d->seek(m_posizioneConto)) {
        m_riuscita = false;
        return;
    }
    m_flusso << m_righe << (fine - m_posizioneConto - 16);
    if (!d->seek(fine))
        m_riuscita = false;
}

bool ScritturaFlusso::riuscita() const {
    return m_riuscita && m_flusso.status() == QDataStream::Ok;
}

} // namespace offertix::Jet
