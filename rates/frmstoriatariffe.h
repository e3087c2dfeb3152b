#pragma once
// frmStoriaTariffe: "Storia delle tariffe", every change of the rates as the parameter sheet's
// stores kept it, newest first: when, who, which rate (by its caption on the sheet) and its value
// before and after. Read-only.

#include <QWidget>

class QTableWidget;

namespace offertix {

class Archivio;
class Messaggi;

class frmStoriaTariffe : public QWidget {
    Q_OBJECT
public:
    frmStoriaTariffe(Archivio& archivio, Messaggi& messaggi, QWidget* parent = nullptr);
    // Reads the history; false, after a message, when it could not be read.
    bool carica();

private:
    Archivio& m_archivio;
    Messaggi& m_messaggi;
    QTableWidget* m_tabella = nullptr;
};

} // namespace offertix
