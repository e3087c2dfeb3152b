#pragma once
// GestoreParametri: owns the one parameter sheet of the program. The main window opens it
// modeless; a calculator sheet opens it modally and gets control back once it has closed,
// confirmed or cancelled, to recalculate. There is never more than one parameter sheet: a
// request while it is open brings the open one to the front.
//
// Deleting the gestore deletes an open sheet at once, without its close handling (the
// program's end).

#include "core/righe.h"
#include "params/aperturaparametri.h"

#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

namespace offertix {

class Archivio;
class Messaggi;
class frmParametri;
struct StatoPreventivo;

class GestoreParametri : public AperturaParametri {
public:
    GestoreParametri(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi);
    ~GestoreParametri() override;
    GestoreParametri(const GestoreParametri&) = delete;
    GestoreParametri& operator=(const GestoreParametri&) = delete;

    // Opens the sheet modeless and returns at once; when it is open already, brings it to
    // the front. The sheet is centred on the screen, not on the main window.
    void apriNonModale(QWidget* principale);
    // Shows the sheet modally and returns when it has closed. When it is already open
    // modeless, that same sheet, with whatever the user has typed in it, becomes modal and
    // comes to the front: the caller waits for it exactly as for a fresh one.
    void apriModale(QWidget* chiamante) override;

    // The open sheet, or nullptr.
    frmParametri* aperto() const;

    // Called after a confirm of the sheet that changed at least one rate, with the sheet (still
    // there, about to close) and the row before and after.
    using Cambiate = std::function<void(QWidget* foglio, const std::optional<RigaParametri>& prima,
                                        const RigaParametri& dopo)>;
    void quandoCambiate(Cambiate cambiate) { m_cambiate = std::move(cambiate); }
    // The history of the rates, offered by the sheet's context menu ("Storia delle tariffe...").
    void impostaStoria(std::function<void(QWidget* foglio)> storia) { m_storia = std::move(storia); }

private:
    // A new sheet, loaded; nullptr (after a message) when the row could not be read.
    frmParametri* crea();

    Archivio& m_archivio;
    StatoPreventivo& m_stato;
    Messaggi& m_messaggi;
    QPointer<frmParametri> m_foglio;
    Cambiate m_cambiate;
    std::function<void(QWidget*)> m_storia;
};

} // namespace offertix
