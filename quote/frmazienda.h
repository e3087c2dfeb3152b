#pragma once
// frmAzienda: the shop's details printed on every quote ("Dati aziendali"): name, address, VAT
// number, telephone, e-mail, the logo (PNG, JPEG or SVG, kept in the database), the terms at
// the foot of every quote and the default validity. "&Conferma" stores the one row of Azienda
// and closes; "&Annulla" and the close box store nothing. A logo file that is no picture or is
// too large is refused with a message and leaves the logo as it was.

#include <QByteArray>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace offertix {

class Archivio;
class Messaggi;

class frmAzienda : public QWidget {
    Q_OBJECT
public:
    // How a logo file is chosen: a path, or empty when the user gave up. By default the system's
    // file dialog, offering PNG, JPEG and SVG pictures.
    using SceltaFile = std::function<QString(QWidget* finestra)>;

    frmAzienda(Archivio& archivio, Messaggi& messaggi, SceltaFile sceltaLogo = {},
               QWidget* principale = nullptr);

    // Fills the window from the stored row (or the defaults when there is none). false, after a
    // message, when the row cannot be read: the window is then not to be shown.
    bool carica();

private:
    void costruisci();
    void scegliLogo();
    void rimuoviLogo();
    void mostraLogo();
    void conferma();

    Archivio& m_archivio;
    Messaggi& m_messaggi;
    SceltaFile m_sceltaLogo;
    QByteArray m_logo;
    QLineEdit* m_nome = nullptr;
    QPlainTextEdit* m_indirizzo = nullptr;
    QLineEdit* m_partitaIva = nullptr;
    QLineEdit* m_telefono = nullptr;
    QLineEdit* m_email = nullptr;
    QLabel* m_anteprima = nullptr;
    QPushButton* m_rimuovi = nullptr;
    QPlainTextEdit* m_condizioni = nullptr;
    QSpinBox* m_validita = nullptr;
};

} // namespace offertix
