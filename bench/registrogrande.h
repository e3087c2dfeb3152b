#pragma once
// What the benchmarks share: a large register on disk (every model with its four sheet rows),
// built once and kept beside the benchmarks, a silent Messaggi, showing a window until it has
// been painted, and the peak resident memory of this process.

#include "core/messaggi.h"
#include "store/archivio.h"

#include <QString>

class QWidget;

namespace offertix::banco {

// Codes 1 .. modelli, each with a description and its rows in Costi, Lavorazioni, Materiali
// and Totali, every third with a customer (Offerta), every second with a confirmation date
// (Conferme), in a file that Archivio created. Built on first use in `cartella` (one
// transaction, prepared statements) and reused afterwards; returns its path.
QString registro(int modelli, const QString& cartella);

// A fresh copy of that register that a benchmark may change; returns its path.
QString copiaDiLavoro(int modelli, const QString& cartella);

// Where the registers are kept: $OFFERTIX_BENCH_DATI, else "dati" beside the executable.
QString cartellaDati();

// The description and the sheet rows that the register holds for a code.
QString descrizione(int codice);
Riga riga(Foglio foglio, int codice);

// Answers every question with No and keeps no text: a benchmark has nobody to ask.
class MessaggiMuti : public Messaggi {
public:
    void avvisa(const QString& testo) override;
    bool chiedi(const QString& testo) override;
    int avvisi = 0;
};

// Shows the window and processes events until it has been painted once.
void mostraDipinta(QWidget& finestra);

// VmHWM of this process from /proc/self/status, in kB (0 when it cannot be read).
qint64 piccoMemoriaKB();

} // namespace offertix::banco
