#pragma once
// Importazione: turns the tables read from an Access file of the program this one replaces
// into a new database file of this program, and says what it did.
//
// Promises: the new file is written in one transaction in the importer's own folder beside
// the target (see CartellaImportazione) and takes the target's name only when everything is
// in; an existing target is never overwritten; when a value cannot be taken over exactly the
// import is refused and nothing is written. Rows keep their stored order. The report lists the rows per table
// and every value left behind, with its table, code and column.

#include "import/datijet.h"

#include <QChar>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace offertix {

class CartellaImportazione;

// A value the report speaks about: where it was, what it said, and why it is named.
struct ValoreSegnalato {
    QString tabella;
    QString codice; // the code of its row, as the file holds it; empty when there is none
    QString colonna;
    QString testo; // the value as the file holds it
    QString motivo;
};

struct Resoconto {
    QList<QPair<QString, qsizetype>> righe; // rows taken over per table, in table order
    QStringList avvisi;                     // tables and columns missing or left out
    QList<ValoreSegnalato> nonRipresi;      // values an import that went through left behind
    QList<ValoreSegnalato> ostacoli;        // values that refuse the import
    QString errore;                         // what stopped the import, when it is not a value

    bool riuscito() const { return errore.isEmpty() && ostacoli.isEmpty(); }
    // The report as the importer prints it, in Italian.
    QString testo() const;
};

namespace Importazione {

// Whether a target is a PostgreSQL server's register, named by a libpq connection string (it
// holds '=' or begins with postgres:// or postgresql://), rather than a new file. The rows then
// go to the server in one transaction, and a register there that holds models is refused.
bool suServer(const QString& destinazione);

// The tables of this program, as the reader is asked for them.
QStringList tabelle();

// A number written as text on a machine whose decimal separator was decimale (',' or '.'):
// an optional sign, digits with at most one separator, an optional exponent; blanks around
// it are allowed, group separators are not.
std::optional<double> leggiNumero(const QString& testo, QChar decimale);

// Maps the tables onto this program's six tables and writes them into a new file at
// destinazione. Texts that hold numbers are read with the decimal separator decimale.
// The tables are read twice, a row at a time: once for the report, once to write them.
// lavoro is the importer's folder for destinazione when the caller holds it already; without
// it the import makes its own.
Resoconto importa(const Jet::Sorgente& dati, const QString& destinazione, QChar decimale,
                  CartellaImportazione* lavoro = nullptr);
Resoconto importa(const Jet::Database& dati, const QString& destinazione, QChar decimale);

} // namespace Importazione

} // namespace offertix
