#include "datijet.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <bit>

namespace offertix::Jet {

namespace {

constexpr quint32 Firma = 0x4f464a31; // "OFJ1": a change of layout changes the signature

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

bool leggiValore(QDataStream& s, Valore& v) {
    quint8 genere = 0;
    s >> genere;
    if (genere > quint8(Valore::Genere::Illeggibile))
        return false;
    v.genere = Valore::Genere(genere);
    switch (v.genere) {
    case Valore::Genere::Nullo:
        break;
    case Valore::Genere::Intero:
        s >> v.intero;
        break;
    case Valore::Genere::Reale: {
        quint64 bit = 0;
        s >> bit;
        v.reale = std::bit_cast<double>(bit);
        break;
    }
    case Valore::Genere::Testo:
    case Valore::Genere::Illeggibile:
        s >> v.testo;
        break;
    }
    return s.status() == QDataStream::Ok;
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
    QDataStream s(&byte, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << Firma << qint32(dati.versione) << dati.altreTabelle << qint32(dati.tabelle.size());
    for (const Tabella& t : dati.tabelle) {
        s << t.nome << qint64(t.righeDichiarate) << qint32(t.colonne.size());
        for (const Colonna& c : t.colonne)
            s << c.nome << quint8(c.tipo);
        s << qint64(t.righe.size());
        for (const auto& riga : t.righe) {
            s << qint32(riga.size());
            for (const Valore& v : riga)
                scriviValore(s, v);
        }
    }
    return byte;
}

Esito<Database> deserializza(const QByteArray& byte) {
    const Errore guasto{QStringLiteral("i dati letti dal file sono incompleti")};
    QDataStream s(byte);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 firma = 0;
    qint32 versione = 0, tabelle = 0;
    Database dati;
    s >> firma >> versione >> dati.altreTabelle >> tabelle;
    if (s.status() != QDataStream::Ok || firma != Firma || tabelle < 0)
        return guasto;
    dati.versione = versione;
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
        qint64 righe = 0;
        s >> righe;
        if (s.status() != QDataStream::Ok || righe < 0)
            return guasto;
        for (qint64 r = 0; r < righe; ++r) {
            qint32 valori = 0;
            s >> valori;
            if (s.status() != QDataStream::Ok || valori != colonne)
                return guasto;
            QList<Valore> riga;
            riga.reserve(valori);
            for (qint32 v = 0; v < valori; ++v) {
                Valore valore;
                if (!leggiValore(s, valore))
                    return guasto;
                riga << valore;
            }
            t.righe << riga;
        }
        dati.tabelle << t;
    }
    if (!s.atEnd())
        return guasto;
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

// Reads count rows of colonne values each, handing each one to ogni when given.
bool leggiRighe(QDataStream& s, qint64 quante, qint32 colonne,
                const std::function<void(const QList<Valore>& riga)>* ogni) {
    QList<Valore> riga;
    for (qint64 r = 0; r < quante; ++r) {
        qint32 valori = 0;
        s >> valori;
        if (s.status() != QDataStream::Ok || valori != colonne)
            return false;
        riga.resize(valori);
        for (qint32 v = 0; v < valori; ++v)
            if (!leggiValore(s, riga[v]))
                return false;
        if (ogni)
            (*ogni)(riga);
    }
    return true;
}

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
        qint64 righe = 0;
        s >> righe;
        if (s.status() != QDataStream::Ok || righe < 0)
            return guasto;
        f->m_inizio << dispositivo.pos();
        if (!leggiRighe(s, righe, colonne, nullptr))
            return guasto;
        f->m_tabelle << t;
        f->m_righe << righe;
    }
    if (!s.atEnd())
        return guasto;
    return f;
}

Esito<void> SorgenteFlusso::righe(qsizetype tabella,
                                  const std::function<void(const QList<Valore>& riga)>& ogni) const {
    const Errore guasto{QStringLiteral("i dati letti dal file sono incompleti")};
    if (!m_dispositivo.seek(m_inizio[tabella]))
        return guasto;
    QDataStream s(&m_dispositivo);
    s.setVersion(QDataStream::Qt_6_4);
    if (!leggiRighe(s, m_righe[tabella], qint32(m_tabelle[tabella].colonne.size()), &ogni))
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
    m_flusso << qint64(0);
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
    m_flusso << m_righe;
    if (!d->seek(fine))
        m_riuscita = false;
}

bool ScritturaFlusso::riuscita() const {
    return m_riuscita && m_flusso.status() == QDataStream::Ok;
}

} // namespace offertix::Jet
