#pragma once
// LettoreJet: reads tables of a Microsoft Jet (Access 97 to 2003) or ACE (2007 on) file through
// mdbtools' libmdb, without ever writing to it.
//
// Promises: rows come in their stored order (a row that grew after an edit and whose body
// Jet moved to another page comes back where it was, not where its body lies); NULL and an
// empty text stay apart; numbers come back as stored, never through a printed form; texts
// come back as Unicode, memos whole however many pages they span (or the reading fails); a
// value it cannot decode (OLE, GUID, a calculated field) comes back marked unreadable.
// libmdb can crash on a damaged file, so the program calls this only in a process of its own.

#include "import/datijet.h"

namespace offertix::LettoreJet {

// The user tables of the file whose names match one of nomi (case-insensitively), with all
// their columns and rows; the other user tables only by name.
Esito<Jet::Database> leggi(const QString& percorso, const QStringList& nomi);
// The same, written as it is read onto uscita (a device that can seek) in the layout of
// Jet::serializza, holding no more than a row at a time.
Esito<void> leggiIn(const QString& percorso, const QStringList& nomi, QIODevice& uscita);

} // namespace offertix::LettoreJet
