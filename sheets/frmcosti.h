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
// Machining or materials totals published for another model are not used: the calculation
// (and so the confirm) says which sheet to confirm for this model and changes nothing.

#include "ui/finestrafoglio.h"

class QPushButton;

namespace offertix {

class AperturaParametri;

class frmCosti : public FinestraFoglio {
    Q_OBJECT
public:
    // A top-level window (no parent), centred on the main window when given, inside its screen.
    frmCosti(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, AperturaParametri& parametri,
             QWidget* principale = nullptr);
    ~frmCosti() override;

    // The load: every empty field becomes "0", then the stored row of the current model, if
    // any, is shown as stored. Nothing is calculated or published.
    void carica();

private:
    void costruisci();
    // Runs the calculation on the fields, publishing into the given state, and shows its texts;
    // false, after telling the user, when it failed.
    bool calcolaIn(StatoPreventivo& stato);
    void segnala(const Guasto& guasto) override;
    std::optional<DaSalvare> prepara() override;
    QString nomeCampo(const QString& campo) const override;

    AperturaParametri& m_parametri;
    QPushButton* m_parametriPulsante = nullptr;
};

} // namespace offertix
