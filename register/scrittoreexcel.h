#pragma once
// ScrittoreExcel: an Excel workbook of one sheet written to a file row after row (each row goes
// to disk as it comes, so memory stays flat however many there are), then read back. The one
// back end is libxlsxwriter with minizip to read back (ScrittoreXlsx), loaded at the first
// workbook instead of with the program: a start maps neither them nor OpenSSL's libcrypto
// behind them. Made by crea(), the factory, as the CAD chain is made by its loader.
//
// Promises: numbers, dates, widths and heights are written with a decimal point whatever the
// session's locale; a refused call returns false and guasto() says why (the kind, the errno of
// the system call that failed, the library's words); rileggi() tells a workbook that came out
// whole from one cut short. A writer is used and destroyed by the thread that made it.

#include "core/esito.h"

#include <QString>
#include <QtGlobal>
#include <memory>

namespace offertix {

class ScrittoreExcel {
public:
    enum class Stile {
        Normale,
        Grassetto,
        Data,    // the reader's short date
        Momento, // the reader's short date with hours and minutes
        Importo  // two decimals and thousands groups, in the reader's regional form
    };
    struct Momento {
        int anno = 0, mese = 0, giorno = 0, ora = 0, minuto = 0;
        double secondi = 0;
    };
    struct Guasto {
        enum class Tipo { Creazione, Scrittura, TroppeRighe, Altro } tipo = Tipo::Altro;
        int sistema = 0; // errno after the failed call; 0 when none
        QString testo;   // the library's own words
    };

    virtual ~ScrittoreExcel() = default;

    // Begins the workbook at file, with the library's temporary files in cartella.
    virtual bool apri(const QString& file, const QString& cartella, const char* foglio) = 0;
    // Rows in order, each row's cells in any order; an empty text writes no cell.
    virtual bool altezza(quint32 riga, double punti) = 0;
    virtual bool testo(quint32 riga, quint16 colonna, const QString& testo, Stile stile) = 0;
    virtual bool numero(quint32 riga, quint16 colonna, double numero, Stile stile) = 0;
    virtual bool momento(quint32 riga, quint16 colonna, const Momento& momento, Stile stile) = 0;
    virtual bool larghezza(quint16 colonna, double caratteri) = 0;
    virtual void blocca(quint32 righe, quint16 colonne) = 0;
    // Writes the file and ends the workbook (also after a refusal, to let go of its files).
    virtual bool chiudi() = 0;
    virtual Guasto guasto() const = 0;
    // After chiudi(): whether the file holds every part whole, and in its sheet that many rows
    // and cells.
    virtual Esito<void> rileggi(qint64 righe, qint64 celle) const = 0;

    // A writer over the system's libxlsxwriter and minizip, loaded once for the process at the
    // first call; with libreria, over the library of that name or path, a load of its own (the
    // tests name one that does not exist). The Italian reason naming the library and its
    // package when it cannot be loaded or lacks a function.
    static Esito<std::unique_ptr<ScrittoreExcel>> crea(const QString& libreria = {});
};

} // namespace offertix
