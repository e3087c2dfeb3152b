#pragma once
// SceltaSolido: asks which of several solids a reading measures, in a small window
// ("dlgSceltaSolido") listing "Tutti insieme" (the sums of the volumes and of the surfaces)
// and each solid alone, with its name (or "Solido n"), volume in dm3, surface in dm2 and
// bounding box in mm. Enter or a double click takes the selected line; Escape or "Annulla"
// takes none. One per press of a button: the cad::Scelta base asks once per list.

#include "cad/scelta.h"

#include <QPointer>
#include <QStringList>

class QWidget;

namespace offertix {

class SceltaSolido : public cad::Scelta {
public:
    explicit SceltaSolido(QWidget* genitore);

    // The texts of a line of the list: name, volume, surface, bounding box (for the
    // window, and for the tests). indice 0 is "Tutti insieme".
    static QStringList riga(const std::vector<cad::Solido>& solidi, qint32 indice);

protected:
    std::optional<qint32> chiedi(const std::vector<cad::Solido>& solidi) override;

private:
    QPointer<QWidget> m_genitore;
};

} // namespace offertix
