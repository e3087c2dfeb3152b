#pragma once
// FinestraFoglio: what every sheet of a quote shares, so that each sheet keeps only its layout
// table and its own rules.
//
// - Placement: centred on the main window, kept inside the available area of its screen.
// - Keys: Enter on a focused button presses that button, Enter anywhere else presses the
//   default button; Escape never closes the sheet (only "&Annulla" and the close box do, and
//   they store nothing).
// - Loading: the current model's stored row, with one message shape when it cannot be read.
// - Confirming, one path: zero-fill the empty fields, prepare (calculate and validate what is
//   to be stored and published), store, publish, close. A failure at any step is told, stores
//   and publishes nothing and leaves the sheet open with what the user typed.
// - Failures of a calculation or of a field: one message shape naming the field, the field's
//   tab in front and the field focused.
// - "Dettaglio calcolo": on a sheet that offers it, the context menu of every field its
//   calculation writes gains that item, which opens how the amount was made, recomputed with a
//   trace over the fields as they stand.

#include "core/calcolo.h"
#include "core/esito.h"
#include "core/righe.h"
#include "ui/rigaaperta.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class QPushButton;

namespace offertix {

class Archivio;
class Messaggi;
struct StatoPreventivo;

class FinestraFoglio : public QDialog {
    Q_OBJECT
public:
    ~FinestraFoglio() override;

    // The confirm path, what "&Conferma" does.
    void conferma();

protected:
    // How the sheet's messages name what it reads and stores: «Impossibile leggere %1: ... !»
    // and «Impossibile salvare %2: ... !».
    struct Descrizione {
        std::optional<Foglio> foglio; // none for a sheet whose row is not a model's
        const char* letto;            // "le lavorazioni del modello"
        const char* salvato;          // "le lavorazioni"
    };

    // principale is the main window the sheet is centred on (and, with ripristina, set back to
    // its normal state when the sheet closes); genitore its QObject parent, nullptr for a
    // top-level window of its own.
    FinestraFoglio(const Descrizione& descrizione, Archivio& archivio, StatoPreventivo& stato,
                   Messaggi& messaggi, QWidget* principale, QWidget* genitore = nullptr);

    // The four buttons of a calculator sheet at their places (twips): "Calcola", the default
    // button, runs ricalcola; "&Parametri" runs apriParametri (the parameter sheet, modal) and
    // then ricalcola with the rates stored now, confirmed or not; "&Conferma" confirms;
    // "&Annulla" closes, storing nothing.
    struct PostiPulsanti {
        const char* testoCalcola; // "&Calcola" or "Calcola"
        QRect calcola, parametri, conferma, annulla;
    };
    struct Pulsanti {
        QPushButton *calcola, *parametri, *conferma, *annulla;
    };
    Pulsanti pulsantiCalcolatore(const PostiPulsanti& posti, const std::function<void()>& apriParametri,
                                 const std::function<void()>& ricalcola);

    // "&Conferma" (Command8) at its place in twips, running the confirm path.
    QPushButton* pulsanteConferma(const QRect& posto);

    // Once the layout is built: captions fitted to their places, the sheet placed on screen.
    void completa();
    // Every close puts the main window back to its normal state.
    void ripristinaPrincipale() { m_ripristina = true; }
    // The confirm does not zero-fill the empty fields first.
    void senzaAzzeramento() { m_azzera = false; }

    // The current model's stored row, nullopt when it has none or when it could not be read
    // (then after a message). What was loaded is kept for the confirm (m_riga).
    std::optional<Riga> leggiRiga();
    // The parameter row for a calculation (nullopt inside when the table has none); nullopt
    // outside after a message when it could not be read.
    std::optional<std::optional<RigaParametri>> leggiParametri();
    // Reads the fields, runs the calculation on them with the stored rates, writes back what it
    // wrote (also before a failure) and tells the first failure; false after a failure.
    using Calcolatore = std::function<std::optional<Guasto>(Testi&, const std::optional<RigaParametri>&)>;
    bool calcolaCampi(const Calcolatore& calcolatore);

    // Offers "Dettaglio calcolo" on the fields the calculation writes. The calculator runs on a
    // copy of the fields (and the stored rates when conParametri) with a trace; it never changes
    // the sheet. ricalcola names the button that brings the fields up to date; empty for a
    // window whose amounts are as they were stored.
    using CalcolatoreTracciato =
        std::function<std::optional<Guasto>(Testi&, const std::optional<RigaParametri>&, Traccia*)>;
    void offriDettaglio(const CalcolatoreTracciato& calcolatore, const QString& ricalcola,
                        bool conParametri = true);
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

    // A failure of a calculation or a field, told and focused.
    virtual void segnala(const Guasto& guasto);
    // How a message names a field; the objectName when the sheet has no better name.
    virtual QString nomeCampo(const QString& campo) const;

    // What a confirm stores, and what it publishes once the row is stored.
    struct DaSalvare {
        Riga riga;
        std::function<void()> pubblica;
    };
    // Calculates and validates; nullopt after telling the user (then nothing is stored).
    virtual std::optional<DaSalvare> prepara() = 0;
    // Stores the row: by default the sheet's table, for a model code above 0 only. false when
    // nothing was stored and the user has been told why (a model another program deleted, a
    // row another program changed that the user chose not to overwrite): the sheet stays open.
    virtual Esito<bool> salva(const Riga& riga);
    virtual QString salvato() const;
    // After a confirm that stored and published.
    virtual void chiudiConfermato() { close(); }

    void keyPressEvent(QKeyEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

    Archivio& m_archivio;
    StatoPreventivo& m_stato;
    Messaggi& m_messaggi;
    // The row as loaded, so that a confirm does not undo what another program on the same
    // file did meanwhile.
    RigaAperta m_riga{m_archivio, m_messaggi};

private:
    Descrizione m_descrizione;
    QPointer<QWidget> m_principale;
    bool m_ripristina = false;
    bool m_azzera = true;
    CalcolatoreTracciato m_tracciato;
    QString m_ricalcola;
    bool m_tracciaParametri = true;
};

} // namespace offertix
