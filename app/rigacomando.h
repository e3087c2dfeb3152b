#pragma once
// RigaComando: the program's command line, read before any window or display is needed.
//   --archivio PERCORSO  open that register file (or the Offertix.mdb in that folder)
//   --version, -h/--help print and end (exit code 0)
// Anything else (an unknown option, an argument, a missing value) is a usage error: the text
// goes to standard error and the exit code is 2. The options of Qt itself (-platform,
// -style, ...) are let through for QApplication. No option changes what the windows do.

#include <QString>
#include <QStringList>

namespace offertix::RigaComando {

enum class Azione { Avvia, Versione, Aiuto, Errore };

struct Richiesta {
    Azione azione = Azione::Avvia;
    QString archivio; // --archivio's value; empty when not given
    QString testo;    // what Versione, Aiuto or Errore print, newline-terminated
    bool suErrore() const { return azione == Azione::Errore; } // standard error, not output
    int codiceUscita() const { return azione == Azione::Errore ? 2 : 0; }
};

// argomenti as the process received them, the program's name first.
Richiesta leggi(const QStringList& argomenti);

// "Offertix 0.1", the version this program was built as.
QString versione();

// The usage text that --help prints.
QString uso();

} // namespace offertix::RigaComando
