/*
 * Asks for an export's target with Qt's save dialog and completes the name from the chosen filter.
 */
#include "register/sceltaesportazione.h"

#include "register/esportazione.h"
#include "ui/cartelle.h"

#include <QDir>
#include <QFileDialog>

namespace offertix::SceltaEsportazione {

QString chiedi(QWidget* finestra, const QString& titolo, const QString& nome) {
    const QString xlsx = QStringLiteral("Cartella di Excel (*.xlsx)");
    const QString csv = QStringLiteral("CSV, valori separati (*.csv)");
    // Passed in as the preselected filter, overwritten by the dialog with the user's choice.
    QString filtro = xlsx;
    QString percorso =
        QFileDialog::getSaveFileName(finestra, titolo, QDir(Cartelle::documenti()).filePath(nome),
                                     xlsx + QStringLiteral(";;") + csv, &filtro);
    // "listino" under the CSV filter becomes "listino.csv"; a cancelled dialog's empty path stays
    // empty.
    if (!percorso.isEmpty() && !Esportazione::formatoDi(percorso))
        percorso += filtro == csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    return percorso;
}

} // namespace offertix::SceltaEsportazione
