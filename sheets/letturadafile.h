#pragma once
// LetturaDaFile: lets an "Acquisisci" button read from a part file as well as from the CAD
// application: a STEP, IGES or BREP file dropped on the button, or chosen with "Leggi da
// file..." from its context menu, is read for that button's own reading, through the
// button's own steps, as if the CAD application had that part active. The file dialog
// (object name "dlgLeggiDaFile") offers the three formats and opens in the folder the last
// part file came from. Installed only when the sheet's chain is a cad::Selettore; on any
// other chain the button stays as it was.

#include <QObject>
#include <QString>

class QAbstractButton;

namespace offertix {

namespace cad {
class Automazione;
class Selettore;
} // namespace cad

class LetturaDaFile : public QObject {
    Q_OBJECT

public:
    static void installa(QAbstractButton* pulsante, cad::Automazione& cad);

    // The dialog's filter: the three formats together, then each.
    static QString filtro();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    LetturaDaFile(QAbstractButton* pulsante, cad::Selettore& selettore);
    void scegli();
    // The button's reading, from the file (run from the event loop, not inside the drop).
    void leggi(const QString& file);

    QAbstractButton* m_pulsante;
    cad::Selettore& m_selettore;
};

} // namespace offertix
