#pragma once
// frmDettaglioCalcolo: how one amount was made, as a tree read from its calculation's trace: the
// amount with its formula in words, under it each operand with its value, unit and origin, and
// under an operand that was itself computed its own operands, down to the typed values, the
// rates and the readings. Numbers in the program's format. It owns a copy of the trace, so the
// sheet that opened it may recalculate or close meanwhile.

#include "core/traccia.h"

#include <QDialog>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace offertix {

class frmDettaglioCalcolo : public QDialog {
    Q_OBJECT
public:
    // campo: the field whose amount is shown (the last step of the trace that wrote it).
    frmDettaglioCalcolo(const Traccia& traccia, const QString& campo, QWidget* genitore = nullptr);

    // A line under the tree, e.g. that the field shows another value than the one recomputed.
    void avverti(const QString& testo);

    // "12,5 €": a value as the windows show it, with its unit.
    static QString mostra(double valore, const QString& unita);

private:
    void aggiungiPasso(QTreeWidgetItem* voce, int passo, int profondita);

    Traccia m_traccia;
    QTreeWidget* m_albero = nullptr;
    QLabel* m_avviso = nullptr;
};

} // namespace offertix
