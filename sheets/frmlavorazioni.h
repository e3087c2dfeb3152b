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

#include "rigaaperta.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

class QLineEdit;

namespace offertix {

class AperturaParametri;
class Archivio;
class Calcolo;
class Messaggi;
struct Guasto;
struct StatoPreventivo;
namespace cad {
class Automazione;
}

class frmLavorazioni : public QDialog {
    Q_OBJECT
public:
    frmLavorazioni(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, cad::Automazione& cad,
                   AperturaParametri& parametri, QWidget* principale = nullptr);
    ~frmLavorazioni() override;

    // The load step: zero-fills the fields, shows the current model's stored row as it was
    // confirmed (no calculation) and publishes the raw-block volumes of die and punch.
    void carica();

protected:
    void closeEvent(QCloseEvent* evento) override;

public slots:
    // Escape does not close the sheet: only Annulla, Conferma and the close box do.
    void reject() override;

private:
    struct Meta; // the fields, frames and buttons of one mould half
    static const Meta Matrice;
    static const Meta Punzone;

    void costruisci();
    void costruisciPagina(QWidget* pagina, const Meta& m);
    QLineEdit* campo(QWidget* genitore, const char* nome, int l, int t, int w, const QString& descrizione);
    QString etichettaSuccessiva();

    // Zero-fills, reads the parameter row and runs the calculation; false after a failure.
    bool calcola();
    void parametri();
    void conferma();
    void acquisisciGrezzo(const Meta& m);
    void acquisisciLavorato(const Meta& m);
    void acquisisciForatura(const Meta& m);
    // Runs steps over the current texts, writes them back and reports the first failure.
    bool passo(const std::function<void(Calcolo&)>& passi);
    void segnala(const Guasto& guasto);

    Archivio& m_archivio;
    StatoPreventivo& m_stato;
    Messaggi& m_messaggi;
    // The row as loaded, for a confirm that respects another program's changes.
    RigaAperta m_riga{m_archivio, m_messaggi};
    cad::Automazione& m_cad;
    AperturaParametri& m_parametri;
    QPointer<QWidget> m_principale;
    QHash<QString, QString> m_nomi; // field objectName to how a message names it
    int m_etichette = 0;
    int m_linee = 0;
};

} // namespace offertix
