#include "ui/azzeracampivuoti.h"

#include <QLineEdit>

namespace offertix {

void AzzeraCampiVuoti(QWidget* finestra) {
    // findChildren walks depth first in creation order: the window's control order.
    const auto campi = finestra->findChildren<QLineEdit*>();
    for (QLineEdit* campo : campi) {
        if (campo->objectName().startsWith(QLatin1String("txt")) && campo->text().isEmpty())
            campo->setText(QStringLiteral("0"));
    }
}

} // namespace offertix
