#pragma once
// Jet::Database: what was read from a Microsoft Jet (Access) file, table by table, with the rows
// in their stored order and every value as the file holds it: the raw integer, the exact
// double, the text, or NULL. Nothing here interprets a value; the import decides what each
// one becomes. The reading runs in a process of its own, so the data crosses to the writing
// process as bytes (serializza / deserializza).

#include "core/esito.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace offertix::Jet {

// Column types as the Jet file stores them.
enum class Tipo : quint8 {
    Booleano = 0x01,
    Byte = 0x02,
    Intero = 0x03, // 16 bit
    Lungo = 0x04,  // 32 bit
    Valuta = 0x05, // 64 bit, in ten-thousandths
    Singolo = 0x06,
    Doppio = 0x07,
    DataOra = 0x08,
    Binario = 0x09,
    Testo = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    Guid = 0x0f,
    Numerico = 0x10,
};

// True when the file starts with the header of a Jet or ACE (Microsoft Access) database.
bool haIntestazione(const QString& percorso);

// The type's name as Access shows it, for messages.
QString nomeTipo(quint8 tipo);

struct Valore {
    enum class Genere : quint8 { Nullo, Intero, Reale, Testo, Illeggibile };
    Genere genere = Genere::Nullo;
    qint64 intero = 0; // Booleano (0 or 1), Byte, Intero, Lungo; Valuta in ten-thousandths
    double reale = 0;  // Singolo (widened, so exact), Doppio, DataOra
    QString testo;     // Testo and Memo; for Illeggibile what the value was

    static Valore nullo() { return {}; }
    static Valore daIntero(qint64 v) { return {Genere::Intero, v, 0, {}}; }
    static Valore daReale(double v) { return {Genere::Reale, 0, v, {}}; }
    static Valore daTesto(QString v) { return {Genere::Testo, 0, 0, std::move(v)}; }
    static Valore illeggibile(QString descrizione) {
        return {Genere::Illeggibile, 0, 0, std::move(descrizione)};
    }
    bool operator==(const Valore& altro) const;
};

struct Colonna {
    QString nome;
    quint8 tipo = 0;
};

struct Tabella {
    QString nome;
    QList<Colonna> colonne;
    QList<QList<Valore>> righe; // in stored order, one value per column
    // The row count that the table definition states. After an unclean close it can be lower
    // than the rows there, even 0; a table that reads fewer rows than this is refused.
    qint64 righeDichiarate = 0;
};

struct Database {
    int versione = 0;         // 3 for Jet 3 (Access 97), 4 for Jet 4 and later
    QList<Tabella> tabelle;   // the tables asked for, in catalog order
    QStringList altreTabelle; // the other user tables, by name only
};

QByteArray serializza(const Database& dati);
Esito<Database> deserializza(const QByteArray& byte);

// The tables one row at a time, so that a large file never has to be held whole.
class Sorgente {
public:
    virtual ~Sorgente() = default;
    virtual int versione() const = 0;
    virtual QStringList altreTabelle() const = 0;
    // The tables asked for, in catalog order: names, columns and righeDichiarate, no rows.
    virtual const QList<Tabella>& tabelle() const = 0;
    virtual qint64 numeroRighe(qsizetype tabella) const = 0;
    // Calls ogni for each row of the table, in stored order.
    virtual Esito<void> righe(qsizetype tabella,
                              const std::function<void(const QList<Valore>& riga)>& ogni) const = 0;
};

// What was read, already in memory.
class SorgenteInMemoria final : public Sorgente {
public:
    explicit SorgenteInMemoria(const Database& dati);
    int versione() const override { return m_dati.versione; }
    QStringList altreTabelle() const override { return m_dati.altreTabelle; }
    const QList<Tabella>& tabelle() const override { return m_tabelle; }
    qint64 numeroRighe(qsizetype tabella) const override;
    Esito<void> righe(qsizetype tabella,
                      const std::function<void(const QList<Valore>& riga)>& ogni) const override;

private:
    const Database& m_dati;
    QList<Tabella> m_tabelle;
};

// What serializza wrote (or ScritturaFlusso), read from a device that can seek: apri checks
// the whole layout once and notes where each table's rows start; righe reads them again from
// there.
class SorgenteFlusso final : public Sorgente {
public:
    static Esito<std::unique_ptr<SorgenteFlusso>> apri(QIODevice& dispositivo);
    int versione() const override { return m_versione; }
    QStringList altreTabelle() const override { return m_altre; }
    const QList<Tabella>& tabelle() const override { return m_tabelle; }
    qint64 numeroRighe(qsizetype tabella) const override { return m_righe[tabella]; }
    Esito<void> righe(qsizetype tabella,
                      const std::function<void(const QList<Valore>& riga)>& ogni) const override;

private:
    explicit SorgenteFlusso(QIODevice& dispositivo) : m_dispositivo(dispositivo) {}
    QIODevice& m_dispositivo;
    int m_versione = 0;
    QStringList m_altre;
    QList<Tabella> m_tabelle;
    QList<qint64> m_righe;
    QList<qint64> m_inizio; // where each table's rows begin
    QList<qint64> m_byte;   // and how many bytes they take
};

// Writes the layout of serializza a row at a time onto a device that can seek (the row count
// of each table is filled in when the table ends).
class ScritturaFlusso {
public:
    ScritturaFlusso(QIODevice& dispositivo, int versione, const QStringList& altreTabelle, qint32 tabelle);
    void inizioTabella(const Tabella& tabella); // name, columns, righeDichiarate
    void riga(const QList<Valore>& valori);
    void fineTabella();
    // false when the device refused a write.
    bool riuscita() const;

private:
    QDataStream m_flusso;
    qint64 m_posizioneConto = 0;
    qint64 m_righe = 0;
    bool m_riuscita = true;
};

} // namespace offertix::Jet
