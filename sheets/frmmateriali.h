#pragma once
// frmMateriali: the materials sheet of the current model. It prices the raw blocks of die and
// punch, their mould bases, the injection system, the ejectors, the heat treatments and the
// standard parts, keeps its row in the table Materiali, and on confirm publishes the materials
// totals into StatoPreventivo.
//
// Promises: a calculation that fails names the field by its caption and tab, brings that tab
// to the front and focuses the field; what was computed before stays on screen. A confirm
// that fails (calculation or store) stores and publishes nothing and keeps the window open.
// "&Annulla" and the close box store and publish nothing.

#include "sheets/calcolomateriali.h"
#include "ui/finestrafoglio.h"

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace offertix {

class AperturaParametri;

class frmMateriali : public FinestraFoglio {
    Q_OBJECT
public:
    // A top-level window, centred on the main window when given, inside its screen; carica()
    // fills it.
    frmMateriali(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, AperturaParametri& parametri,
                 QWidget* principale = nullptr);

    // The opening: every field "0", the choices reset, the stored row of the current model,
    // the raw-block volumes published by the machining sheet, then the calculation.
    void carica();

    // The sheet's choices (see Materiali::Membri): the die's and the punch's parting type and
    // the injection type. Changed by the option buttons and by the opening.
    std::optional<double> P1 = 1.0;
    std::optional<double> P2 = 1.0;
    std::optional<qint32> P3 = 1;

private:
    void costruisci();
    void costruisciBlocco(QWidget* pagina, bool matrice);
    void costruisciNormalizzati(QWidget* pagina);
    QLineEdit* riga(QWidget* genitore, int alto, int sinistraDidascalia, int sinistraCampo,
                    const Materiali::Campo& campo, const QString& unita);
    QString nomeCampo(const QString& campo) const override;

    bool calcola();
    std::optional<DaSalvare> prepara() override;
    QString salvato() const override;
    void sceltaChiusura(bool matrice, double valore);
    void sceltaIniezione(qint32 tipo);
    // Selects the button, or none of the group when there is no button for the stored value.
    static void seleziona(QButtonGroup* gruppo, QAbstractButton* pulsante);

    AperturaParametri& m_parametri;

    QTabWidget* m_schede = nullptr;
    QButtonGroup* m_chiusuraMatrice = nullptr;
    QButtonGroup* m_chiusuraPunzone = nullptr;
    QButtonGroup* m_iniezione = nullptr;
    int m_etichette = 0; // labels numbered in creation order
};

} // namespace offertix
