#pragma once
// Jet::Database: what was read from a Microsoft Jet (Access) file, table by table, with the rows
// in their stored order and every value as the file holds it: the raw integer, the exact
// double, the text, or NULL. Nothing here interprets a value; the import decides what each
// one becomes. The reading runs in a process of its own, so the data crosses to the writing
// process as bytes (serializza / deserializza).

#include "core/esito.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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
    // The row count that the table definition states; after an unclean close it can be 0
    // while rows are there, so it is only ever reported, never trusted.
    qint64 righeDichiarate = 0;
};

struct Database {
    int versione = 0;         // 3 for Jet 3 (Access 97), 4 for Jet 4 and later
    QList<Tabella> tabelle;   // the tables asked for, in catalog order
    QStringList altreTabelle; // the other user tables, by name only
};

QByteArray serializza(const Database& dati);
Esito<Database> deserializza(const QByteArray& byte);

} // namespace offertix::Jet
