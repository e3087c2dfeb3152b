#pragma once
// frmParametri: the parameter sheet. It shows the 21 shared rates of the one Parametri row on
// nine tabs (the built-in defaults, in the user's number format, while the table has no row)
// and "&Conferma" stores all of them back into that row in one write, with the current model
// code. A text that is not a number is refused before anything is stored; a failed store
// leaves the sheet open with what the user typed. "&Annulla" and the close box store nothing.
//
// The sheet never calculates and never changes StatoPreventivo.

#include "ui/finestrafoglio.h"

class QTabWidget;

namespace offertix {

class frmParametri : public FinestraFoglio {
    Q_OBJECT
public:
    frmParametri(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, QWidget* parent = nullptr);

    // The load: the stored first row into the fields (an empty column as an empty field), or
    // the defaults left as they are when the table has none. false, after a message, when the
    // row could not be read: the sheet must then not be shown, or a confirm would overwrite
    // rates it never saw.
    bool carica();

private:
    void costruisci();
    std::optional<DaSalvare> prepara() override;
    // The one parameter row, whatever the current model.
    Esito<bool> salva(const Riga& riga) override;
    QString nomeCampo(const QString& campo) const override;
    void chiudiConfermato() override { accept(); }

    QTabWidget* m_schede = nullptr;
};

} // namespace offertix
