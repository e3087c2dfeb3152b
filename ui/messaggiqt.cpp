#include "ui/messaggiqt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace offertix {

namespace {

QWidget* finestraAttiva() {
    QWidget* attiva = QApplication::activeModalWidget();
    return attiva ? attiva : QApplication::activeWindow();
}

} // namespace

void MessaggiQt::avvisa(const QString& testo) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Offertix"), testo, QMessageBox::NoButton,
                    finestraAttiva());
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

bool MessaggiQt::chiedi(const QString& testo) {
    return domanda(testo, Predefinito::Si);
}

bool MessaggiQt::chiediPrimaDiPerdere(const QString& testo) {
    return domanda(testo, Predefinito::No);
}

bool MessaggiQt::domanda(const QString& testo, Predefinito predefinito) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Offertix"), testo, QMessageBox::NoButton,
                    finestraAttiva());
    QPushButton* si = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.setDefaultButton(predefinito == Predefinito::No ? no : si);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == si;
}

} // namespace offertix
