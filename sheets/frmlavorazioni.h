#pragma once
// frmLavorazioni: the machining sheet of the die and the punch. It owns the fields txt1 to
// txt35 and the current model's row of table Lavorazioni, reads volumes and surfaces from the
// CAD application, and publishes the volumes and the machining total into StatoPreventivo.
//
// A top-level window with no parent, so that it stays visible while the main window is
// minimised. Every close (Annulla, Conferma, the close box) sets the main window back to its
// normal state. A failure (a field that is not a number, unusable parameters, a result too
// large, the store) is told in a message that names the field, with the field focused on its
// page; a confirm that fails stores and publishes nothing and leaves the sheet open.

#include "sheets/calcololavorazioni.h"
#include "ui/finestrafoglio.h"

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;

namespace offertix {

class AperturaParametri;
namespace cad {
class Automazione;
}

class frmLavorazioni : public FinestraFoglio {
    Q_OBJECT
public:
    frmLavorazioni(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, cad::Automazione& cad,
                   AperturaParametri& parametri, QWidget* principale = nullptr);
    ~frmLavorazioni() override;

    // The load step: zero-fills the fields, shows the current model's stored row as it was
    // confirmed (no calculation) and publishes the raw-block volumes of die and punch.
    void carica();

private:
    struct Meta; // the fields, frames and buttons of one mould half
    static const Meta Matrice;
    static const Meta Punzone;

    void costruisci();
    void costruisciPagina(QWidget* pagina, const Meta& m);
    // A field's caption, named in turn (Label1, Label2 ...), and the field, at their places.
    QLabel* didascalia(QWidget* genitore, const Lavorazioni::Campo& campo, int l, int t, int w, int h);
    QLineEdit* campo(QWidget* genitore, const Lavorazioni::Campo& campo, int l, int t, int w);
    QString etichettaSuccessiva();

    // Zero-fills, reads the parameter row and runs the calculation; false after a failure.
    bool calcola();
    std::optional<DaSalvare> prepara() override;
    QString nomeCampo(const QString& campo) const override;
    void acquisisciGrezzo(const Meta& m);
    void acquisisciLavorato(const Meta& m);
    void acquisisciForatura(const Meta& m);
    // Runs steps over the current texts, writes them back and reports the first failure.
    bool passo(const std::function<void(Calcolo&)>& passi);

    cad::Automazione& m_cad;
    AperturaParametri& m_parametri;
    int m_etichette = 0;
    int m_linee = 0;
};

} // namespace offertix
