#pragma once
// frmInformazioni: "Informazioni su Offertix", the program's version, where its register is
// and under which licence it comes. It only shows; it changes nothing.

#include <QDialog>

namespace offertix {

class frmInformazioni : public QDialog {
    Q_OBJECT
public:
    // archivio: the register's path (or server) as the user should read it.
    explicit frmInformazioni(const QString& archivio, QWidget* parent = nullptr);
};

} // namespace offertix
