#pragma once
// frmCalcolo: the quote summary of the current model, eleven amounts in euro. It opens with the
// model's stored Totali row, refreshes the amounts from what the sheets published in
// StatoPreventivo ("Aggiorna", allowed only while those totals belong to the current model) and
// stores the amounts as they stand ("&Conferma"). It never changes StatoPreventivo; the refresh
// never touches the database; the close box stores nothing.

#include "rigaaperta.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace offertix {

class Archivio;
class Messaggi;
struct StatoPreventivo;

class frmCalcolo : public QWidget {
    Q_OBJECT
public:
    // A fixed top-level window with a close box, centred on the screen, its fields empty.
    frmCalcolo(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, QWidget* principale = nullptr);

    // The opening: "Aggiorna" enabled exactly when TotaliValidi holds now, the stored row of the
    // current model in the fields (or the fields left empty), the model's description as title.
    void carica();

    // The caption of the row that holds a field ("txt3" -> "Costo materiali stampo").
    static QString didascalia(const QString& campo);

private:
    void costruisci();
    void aggiorna();
    void conferma();

    Archivio& m_archivio;
    StatoPreventivo& m_stato;
    Messaggi& m_messaggi;
    // The row as loaded, for a confirm that respects another program's changes.
    RigaAperta m_riga{m_archivio, m_messaggi};
    QLabel* m_titolo = nullptr;
    QPushButton* m_aggiorna = nullptr;
};

} // namespace offertix
