#pragma once
// frmConfronto: two revisions of a model side by side, one line per value that changed between
// them: every sheet value, rate and amount, named by its field's caption, old and new.
// An amount that moved says which inputs and rates moved it and by how much each, the rest held.

#include "history/confronto.h"

#include <QWidget>

class QTableWidget;

namespace offertix {

class frmConfronto : public QWidget {
    Q_OBJECT
public:
    frmConfronto(const CopiaRevisione& vecchia, const CopiaRevisione& nuova, const QString& descr,
                 const Confronto::Didascalie& didascalie, QWidget* genitore = nullptr);

private:
    QTableWidget* m_tabella = nullptr;
};

} // namespace offertix
