#pragma once
// frmOfferta: the quote for the customer of the current model ("Preventivo per il cliente"):
// the customer, their reference, the date, the validity, the notes and whether the eleven
// amounts or the total only are printed. What was typed is stored with the model (its row of
// Offerta) at every preview, print or export, so the next print starts from it. The amounts
// are the model's stored summary; a model without one has no quote to print. The printer, the
// preview and an SVG logo come from the print module (ModuloStampa), loaded at the first of
// them; when it cannot be loaded the window says so and why, and stores nothing.

#include "quote/documentoofferta.h"
#include "store/archivio.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QRadioButton;
class QSpinBox;

namespace offertix {

class Messaggi;
class ModuloStampa;
struct StatoPreventivo;

// The system dialogs the window opens; tests put their own in their place. Each defaults to
// the real dialog.
struct DialoghiOfferta {
    // The print preview of a document painted by disegna on the printer it is given.
    std::function<void(QWidget* finestra, const std::function<void(QPrinter*)>& disegna)> anteprima;
    // The print dialog on the printer: true when the user chose to print.
    std::function<bool(QWidget* finestra, QPrinter& stampante)> stampante;
    // The save dialog for the PDF, starting from the proposed path: the chosen path, or empty.
    std::function<QString(QWidget* finestra, const QString& proposto)> percorsoPdf;
};

class frmOfferta : public QWidget {
    Q_OBJECT
public:
    frmOfferta(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi,
               std::function<QString(const QString& campo)> didascalia, DialoghiOfferta dialoghi = {},
               QWidget* principale = nullptr);

    // Fills the window for the current model. false, after the message, when there is no
    // current model, the model has no confirmed summary, or its rows cannot be read: the window
    // is then not to be shown.
    bool carica();

    // The document as the fields stand now.
    ContenutoOfferta contenuto() const;

    // Prints the amounts of one revision of the model, with the number in the quote's title:
    // by default its last one (or the summary as stored, when no revision holds it). false when
    // the model has no such revision.
    bool scegliRevisione(int numero);

private:
    void costruisci();
    // The print module; null after the message "Impossibile <cosa>: <why> !" when it
    // cannot be loaded.
    const ModuloStampa* moduloStampa(const QString& cosa);
    // Stores the fields as the model's Offerta row and gives the document's content, the shop's
    // details read afresh; nullopt after a message when either fails.
    std::optional<ContenutoOfferta> preparaDocumento();
    void anteprima();
    void stampa();
    void esporta();

    Archivio& m_archivio;
    StatoPreventivo& m_stato;
    Messaggi& m_messaggi;
    std::function<QString(const QString&)> m_didascalia;
    DialoghiOfferta m_dialoghi;
    Modello m_modello;
    Riga m_riepilogo; // Totali as stored
    QList<Revisione> m_revisioni;
    QComboBox* m_revisione = nullptr;
    RigaAzienda m_azienda;
    QLabel* m_titolo = nullptr;
    QPlainTextEdit* m_cliente = nullptr;
    QLineEdit* m_riferimento = nullptr;
    QDateEdit* m_data = nullptr;
    QSpinBox* m_validita = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QRadioButton* m_dettagliato = nullptr;
    QRadioButton* m_totale = nullptr;
};

} // namespace offertix
