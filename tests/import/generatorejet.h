#pragma once
// GeneratoreJet: writes small Microsoft Jet 3 (Access 97), Jet 4 (Access 2000-2003) and ACE
// files at test time, laid out as the public notes on the format describe them (mdbtools'
// HACKING.md): the encrypted header page, the catalog (MSysObjects) on page 2, one
// definition page per table, usage maps, data pages filled from the end, row slots with
// their deleted and overflow flags, the Jet 3 jump table, compressed Unicode in Jet 4, memo
// values kept in the row, alone in a row of a long-value page or chained over such pages,
// and the wrapped values of Access 2010's calculated columns.
// No index pages: nothing that reads a table by scanning needs them. The long-value pages
// come last in the file, so cutting the file short breaks a memo's chain.

#include "import/datijet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <variant>

namespace offertix::prova {

enum class Formato { Jet3, Jet4, Ace, Ace2010 };

struct ColonnaGen {
    QString nome;
    Jet::Tipo tipo = Jet::Tipo::Doppio;
    int caratteri = 50;    // Testo: the longest text it admits
    bool compressa = true; // Jet 4 Testo and Memo: compressed Unicode where it is shorter
    // Access 2010 and later: a calculated field with this result type (not Sì/No).
    bool calcolata = false;
};

// NULL; a whole number (Sì/No, Byte, Intero, Lungo, and Valuta in ten-thousandths); a double
// (a Singolo column stores it as float); a text (Testo, Memo); bytes (Binario, Ole).
using ValoreGen = std::variant<std::monostate, qint64, double, QString, QByteArray>;

struct RigaGen {
    QList<ValoreGen> valori;
    // Edited and grown after it was first written: Jet leaves a stub in its slot and puts its
    // body on a page after the table's other rows.
    bool cresciuta = false;
    // Deleted: its bytes stay on the page, its slot is flagged.
    bool cancellata = false;
    // Damaged (Jet 4): the offset of its first variable-length value lies 32,763 bytes past the
    // end of its data, so that libmdb gives that value a size of -32,763.
    bool fuoriPosto = false;
};

struct TabellaGen {
    QString nome;
    QList<ColonnaGen> colonne;
    QList<RigaGen> righe;
    int righePerPagina = 0; // 0: as many as fit on a page
    // The definition states 0 rows, as after an unclean close.
    bool contoAzzerato = false;
    // The bytes of its properties in the catalog (column LvProp); empty for none.
    QByteArray proprieta = {};
    // Its usage map of a kind no reader knows: its pages are found by their owner instead.
    bool mappaIgnota = false;
    // Its usage map also names a page of another table (the catalog's rows).
    bool mappaConPaginaAltrui = false;
    // Its properties (proprieta, which must then be given) are kept on long-value pages as a
    // chain whose last piece leads back to the first, as in a damaged file: a reader that
    // follows the chain without counting never ends and never stops growing.
    bool proprietaCircolari = false;
    // The definition states this many rows more than the table holds, as when a data page is
    // lost.
    int righeInPiu = 0;
};

QByteArray generaJet(Formato formato, const QList<TabellaGen>& tabelle);
// Writes the file; false (with a warning) when it cannot.
bool scriviJet(const QString& percorso, Formato formato, const QList<TabellaGen>& tabelle);

} // namespace offertix::prova
