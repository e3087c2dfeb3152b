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

#include "calcolomateriali.h"

#include "rigaaperta.h"

#include <QHash>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace offertix {

class AperturaParametri;
class Archivio;
class Messaggi;
struct StatoPreventivo;

class frmMateriali : public QWidget {
    Q_OBJECT
public:
    // A top-level window, centred on the screen; carica() fills it.
    frmMateriali(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, AperturaParametri& parametri,
                 QWidget* principale = nullptr);

    // The opening: every field "0", the choices reset, the stored row of the current model,
    // the raw-block volumes published by the machining sheet, then the calculation.
    void carica();

    // The sheet's choices (see MembriMateriali): the die's and the punch's parting type and
    // the injection type. Changed by the option buttons and by the opening.
    std::optional<double> P1 = 1.0;
    std::optional<double> P2 = 1.0;
    std::optional<qint32> P3 = 1;

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void costruisci();
    void costruisciBlocco(QWidget* pagina, bool matrice);
    void costruisciNormalizzati(QWidget* pagina);
    QLineEdit* riga(QWidget* genitore, int alto, int sinistraDidascalia, const QString& didascalia,
                    int sinistraCampo, int numero, const QString& unita);
    QString nomeCampo(const QString& campo) const;

    bool calcola();
    void conferma();
    void sceltaChiusura(bool matrice, double valore);
    void sceltaIniezione(qint32 tipo);
    void apriParametri();
    // Selects the button, or none of the group when there is no button for the stored value.
    static void seleziona(QButtonGroup* gruppo, QAbstractButton* pulsante);

    Archivio& m_archivio;
    StatoPreventivo& m_stato;
    Messaggi& m_messaggi;
    // The row as loaded, for a confirm that respects another program's changes.
    RigaAperta m_riga{m_archivio, m_messaggi};
    AperturaParametri& m_parametri;

    QTabWidget* m_schede = nullptr;
    QPushButton* m_calcola = nullptr;
    QButtonGroup* m_chiusuraMatrice = nullptr;
    QButtonGroup* m_chiusuraPunzone = nullptr;
    QButtonGroup* m_iniezione = nullptr;
    QHash<QString, QString> m_didascalie; // field objectName to the caption beside it
    int m_etichette = 0;                  // labels numbered in creation order
};

} // namespace offertix
