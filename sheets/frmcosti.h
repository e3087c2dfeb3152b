#pragma once
// frmCosti: the additional-costs sheet of the current model. It owns the model's row in table
// Costi (design hours and cost, the two surcharge percentages, their total) and publishes the
// design cost, the slides cost and the additional cost into StatoPreventivo.
//
// Promises: "Calcola" (and the calculation after "&Parametri") publishes CostoCarrelli and
// CostoAggiuntivi each time it succeeds; "&Conferma" stores the row (only for a model code
// above 0) and publishes all of its totals, or on any failure stores and publishes nothing and
// stays open with what the user typed; "&Annulla" and the close box store nothing. A failure
// is told through Messaggi naming the field by its caption, and that field gets the focus.

#include "calcolo.h"

#include "rigaaperta.h"

#include <QDialog>

class QPushButton;

namespace offertix {

class Archivio;
class AperturaParametri;
class Messaggi;
struct StatoPreventivo;

class frmCosti : public QDialog {
    Q_OBJECT
public:
    // A top-level window (no parent), centred on the screen of the main window when given.
    frmCosti(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, AperturaParametri& parametri,
             QWidget* principale = nullptr);
    ~frmCosti() override;

    // The load: every empty field becomes "0", then the stored row of the current model, if
    // any, is shown as stored. Nothing is calculated or published.
    void carica();

protected:
    // Only "&Annulla", "&Conferma" and the close box close the sheet: Escape does not throw
    // away what was typed.
    void reject() override {}
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisci();
    void calcola();
    // Runs the calculation on the fields, publishing into the given state, and shows its texts;
    // false, after telling the user, when it failed.
    bool calcolaIn(StatoPreventivo& stato, Testi& testi);
    void segnala(const Guasto& guasto);
    void apriParametri();
    void conferma();
    QString nomeCampo(const QString& campo) const;

    Archivio& m_archivio;
    StatoPreventivo& m_stato;
    Messaggi& m_messaggi;
    // The row as loaded, for a confirm that respects another program's changes.
    RigaAperta m_riga{m_archivio, m_messaggi};
    AperturaParametri& m_parametri;
    QPushButton* m_parametriPulsante = nullptr;
};

} // namespace offertix
