#pragma once
// frmElenco: "Elenco modelli", the register as a table: code, description, customer, total and
// the date of the last confirmed summary, filtered as the user types and sorted by any column.
// A double click or Enter chooses a model (scelto); the context menu copies, deletes and
// exports. It owns no model state: the main window makes a chosen model current.

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QTableView;

namespace offertix {

class Archivio;
class ElencoModelli;
class Messaggi;
class frmRevisioni;

class frmElenco : public QWidget {
    Q_OBJECT
public:
    // Where the export goes: asks the user (a save dialog) and gives the path, or an empty
    // text when the user gave up.
    using SceltaFile = std::function<QString(QWidget* finestra)>;

    frmElenco(Archivio& archivio, Messaggi& messaggi, QWidget* parent = nullptr);
    ~frmElenco() override;

    // Reads the register again, keeping the search, the order and the chosen row.
    void ricarica();
    void impostaSceltaFile(SceltaFile scelta) { m_sceltaFile = std::move(scelta); }
    // The code of the chosen row, when one is chosen.
    std::optional<qint32> codiceCorrente() const;
    // Chooses the row of the code when it is shown.
    void selezionaCodice(qint32 codice);
    const ElencoModelli& modello() const { return *m_modello; }
    // The window's size and place and the widths the user gave the columns; an older blob of
    // saveGeometry() alone is read as well.
    QByteArray disposizione() const;
    void ripristinaDisposizione(const QByteArray& disposizione);

    // The context menu's commands, on the chosen row.
    void duplica();
    void elimina();
    // The chosen model's revisions, in a window of their own (nullptr after a message).
    frmRevisioni* revisioni();
    // Asks shown or every row (when a search hides some), then the file, then writes it.
    void esporta();

signals:
    // The user chose the model (double click or Enter): it becomes the current one.
    void scelto(qint32 codice);
    // A copy was made: the main window lists it and makes it current.
    void duplicato(qint32 nuovo);
    // The model was deleted with its rows.
    void eliminato(qint32 codice);
    // The window is closing; its layout (disposizione()), to open it the same way next time.
    void chiusa(const QByteArray& geometria);

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void costruisci();
    void cerca(const QString& testo);
    void aggiornaConteggio();
    void scegliCorrente();
    void menuContestuale(const QPoint& dove);
    void adattaColonne();

    Archivio& m_archivio;
    Messaggi& m_messaggi;
    ElencoModelli* m_modello = nullptr;
    QLineEdit* m_cerca = nullptr;
    QTableView* m_tabella = nullptr;
    QLabel* m_conteggio = nullptr;
    QMenu* m_menu = nullptr;
    SceltaFile m_sceltaFile;
    int m_ricariche = 0; // how many times the register was read: tells whether a signal reloaded it
};

} // namespace offertix
