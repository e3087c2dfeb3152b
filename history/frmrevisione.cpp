#include "history/frmrevisione.h"

#include "history/spiegazione.h"
#include "ui/campi.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace offertix {

frmRevisione::frmRevisione(Archivio& archivio, Messaggi& messaggi, const CopiaRevisione& copia,
                           const QString& descr, const Confronto::Didascalie& didascalie, QWidget* genitore)
    : frmCalcolo(archivio, statoProprio, messaggi, nullptr) {
    const Revisione& revisione = copia.revisione;
    setParent(genitore, windowFlags());
    setObjectName(QStringLiteral("frmRevisione"));
    setWindowTitle(titolo(revisione));
    Campi::mostra(this, revisione.importi);
    for (QLineEdit* campo : findChildren<QLineEdit*>()) {
        campo->setReadOnly(true);
        // On the window's grey, as a value shown rather than a field to type into.
        QPalette colori = campo->palette();
        colori.setColor(QPalette::Base, colori.color(QPalette::Window));
        campo->setPalette(colori);
    }
    for (const char* nome : {"cmdAggiorna", "Command8"})
        if (auto* pulsante = findChild<QPushButton*>(QLatin1String(nome)))
            pulsante->setEnabled(false);
    if (auto* titolo = findChild<QLabel*>(QStringLiteral("Label18"))) {
        titolo->setText(descr);
        titolo->adjustSize();
    }
    // Not the open quote's state: the revision's own copies, run again through the sheets.
    offriDettaglio(
        [copia, didascalie](Testi& testi, const std::optional<RigaParametri>&, Traccia* traccia) {
            *traccia = Spiegazione::traccia(copia, didascalie, &testi);
            return std::optional<Guasto>();
        },
        QString(), false);
}

QString frmRevisione::titolo(const Revisione& revisione) {
    const QDateTime quando = QDateTime::fromString(revisione.data, Qt::ISODate);
    const QLocale l;
    const QString data = quando.isValid()
                             ? l.toString(quando.date(), QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                                   l.toString(quando.time(), QStringLiteral("HH:mm"))
                             : revisione.data;
    return QStringLiteral("Rev. %1 del %2").arg(revisione.numero).arg(data);
}

void frmRevisione::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        close();
        evento->accept();
        return;
    }
    frmCalcolo::keyPressEvent(evento);
}

std::optional<FinestraFoglio::DaSalvare> frmRevisione::prepara() {
    // A revision is what it was: there is nothing to store.
    return std::nullopt;
}

Esito<bool> frmRevisione::salva(const Riga&) {
    return false;
}

} // namespace offertix
