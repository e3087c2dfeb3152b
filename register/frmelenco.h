#pragma once
// frmElenco: "Elenco modelli", the register as a table: code, description, customer, total and
// the date of the last confirmed summary, filtered as the user types and sorted by any column.
// A double click or Enter chooses a model (scelto); the context menu copies, deletes and
// exports. It owns no model state: the main window makes a chosen model current.
// It shows the register as it is: after each write of this program (from any window) it reads
// it again once the write is done, and it looks every few seconds, and whenever it becomes the
// active window, whether another program has written to the register since.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;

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
    // How long an export runs, in milliseconds, before its progress window shows.
    void impostaAttesaAvanzamento(int millisecondi) { m_attesaAvanzamento = millisecondi; }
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
    bool event(QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void costruisci();
    void cerca(const QString& testo);
    void aggiornaConteggio();
    void scegliCorrente();
    void menuContestuale(const QPoint& dove);
    // After a write of this program: read again from the event loop, once however many writes
    // came, and only when the window can be seen (else when it is shown again).
    void scritto();
    void rileggiSeScritto();
    // Reads again when another program wrote since the last reading, or when that cannot be
    // told (a server) and altrimenti says so.
    void rileggiSeCambiato(bool altrimenti);
    void adattaColonne();

    Archivio& m_archivio;
    Messaggi& m_messaggi;
    ElencoModelli* m_modello = nullptr;
    QLineEdit* m_cerca = nullptr;
    QTableView* m_tabella = nullptr;
    QLabel* m_conteggio = nullptr;
    QMenu* m_menu = nullptr;
    SceltaFile m_sceltaFile;
    int m_attesaAvanzamento = 500;
    bool m_esportazione = false; // an export is reading the register
    int m_ricariche = 0; // how many times the register was read: tells whether a signal reloaded it
    std::shared_ptr<std::function<void()>> m_osservazione; // this program's writes, while it lives
    bool m_daRileggere = false;       // a write of this program came since the last reading
    bool m_rileggiInAttesa = false;   // the reading it asks for is already queued
    std::optional<qint64> m_versione; // the register's as it was read, when the file can tell
    QTimer* m_sguardo = nullptr;      // the look for another program's writes
};

} // namespace offertix
