#pragma once
// frmCalcolo: the quote summary of the current model, eleven amounts in euro. It opens with the
// model's stored Totali row, refreshes the amounts from what the sheets published in
// StatoPreventivo ("Aggiorna", allowed only while those totals belong to the current model; when
// a sheet's were published for another model it fills nothing and says which sheet to confirm)
// and stores the amounts as they stand ("&Conferma"). It never changes StatoPreventivo; the refresh
// never touches the database; the close box stores nothing.

#include "ui/finestrafoglio.h"

#include <QString>

class QLabel;
class QPushButton;

namespace offertix {

class frmCalcolo : public FinestraFoglio {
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
    std::optional<DaSalvare> prepara() override;
    // The summary is stored under whatever code is current, 0 included.
    Esito<bool> salva(const Riga& riga) override;
    QString nomeCampo(const QString& campo) const override;
    QLabel* m_titolo = nullptr;
    QPushButton* m_aggiorna = nullptr;
};

} // namespace offertix
