#pragma once
// frmRevisione: a revision's summary, read-only. The summary's own window and layout, its
// eleven amounts from the revision, "Rev. N del <data>" as its title. Nothing in it can be
// edited, "Aggiorna" and "&Conferma" are disabled, and its confirm path stores nothing: a
// revision is never stored again.

#include "core/statopreventivo.h"
#include "history/confronto.h"
#include "store/archivio.h"
#include "summary/frmcalcolo.h"

namespace offertix {

namespace dettaglio {
// Owns the quote state the summary's window is built on, before the window itself: a revision
// has nothing to do with the open quote of the main window.
struct StatoProprio {
    StatoPreventivo statoProprio;
};
} // namespace dettaglio

// No Q_OBJECT: it adds no signal or slot, and the state it owns must come first among its bases.
class frmRevisione : private dettaglio::StatoProprio, public frmCalcolo {
public:
    // "Dettaglio calcolo" on its amounts explains them from the revision's frozen copies, the
    // sheets' fields named by didascalie.
    frmRevisione(Archivio& archivio, Messaggi& messaggi, const CopiaRevisione& copia, const QString& descr,
                 const Confronto::Didascalie& didascalie, QWidget* genitore = nullptr);

    // "Rev. 2 del 18/12/2026 09:41": the date in the user's short form.
    static QString titolo(const Revisione& revisione);

protected:
    // Escape closes: there is nothing typed to lose.
    void keyPressEvent(QKeyEvent* evento) override;

private:
    std::optional<DaSalvare> prepara() override;
    Esito<bool> salva(const Riga& riga) override;
};

} // namespace offertix
