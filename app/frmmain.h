#pragma once
// frmMain: the first window and the last. It keeps the model register (table Modello), sets
// the current model in StatoPreventivo, and opens every other window, each kind once.
// Closing it asks for confirmation; on "Sì" it emits uscita() and the program ends.
// Its two lists follow the models other programs add, rename or delete on the same register:
// read again when the window becomes active again (only if another program wrote since, when
// the file can tell) and on F5, each box keeping what is chosen or typed in it.

#include "quick/seguitorapido.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>

class QComboBox;
class QPushButton;

namespace offertix {

class Apertura;
class Archivio;
class ListaModelli;
class Messaggi;
struct Modello;
struct StatoPreventivo;

// How the main window makes the windows it opens. A creator builds a new window, loaded and
// not yet shown, or gives nullptr when it could not. The parameter sheet keeps its own single
// instance, so it is opened through a plain call.
struct FinestreMain {
    std::function<QWidget*(QWidget* principale)> lavorazioni;
    std::function<QWidget*(QWidget* principale)> materiali;
    std::function<QWidget*(QWidget* principale)> costi;
    std::function<QWidget*(QWidget* principale)> calcolo;
    std::function<void(QWidget* principale)> parametri;
    // "Informazioni su Offertix": the version, the register's place, the licence.
    std::function<void(QWidget* principale)> informazioni = {};
    // The shop's details and the quote for the customer, from the "&File" menu.
    std::function<QWidget*(QWidget* principale)> azienda{};
    std::function<QWidget*(QWidget* principale)> offerta{};
    // A quick quote of part files (none: the estimator chooses them), from the "&File" menu or
    // dropped on the window; what it stores comes back through the SeguitoRapido.
    std::function<QWidget*(QWidget* principale, const QStringList& file, const SeguitoRapido& seguito)>
        rapido{};
    // "Effetto delle tariffe": the models a change of the rates moves, from the "&File" menu.
    std::function<QWidget*(QWidget* principale)> effettoTariffe{};
};

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, FinestreMain finestre = {},
            QWidget* parent = nullptr);
    // On the register of an opening, whose list read aside fills the two lists when it arrives.
    frmMain(Apertura& apertura, StatoPreventivo& stato, Messaggi& messaggi, FinestreMain finestre = {},
            QWidget* parent = nullptr);
    ~frmMain() override;

    // The register window's geometry (saveGeometry form), kept from one opening to the next;
    // main.cpp carries it across sessions in the settings.
    QByteArray geometriaElenco() const;
    void impostaGeometriaElenco(const QByteArray& geometria) { m_geometriaElenco = geometria; }

    // Whether the two lists still wait for the register's list, read aside while the window is
    // built and painted (an opening with its check aside); elencoCaricato says when they
    // no longer do.
    bool elencoInAttesa() const { return m_attesaElenco; }

    // Opens "Effetto delle tariffe", or brings the open one to the front.
    void apriEffettoTariffe();

signals:
    // The user confirmed the exit: the program ends at once.
    void uscita();
    void elencoCaricato();

protected:
    bool event(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    // Part files dropped on the window start a quick quote of them.
    void dragEnterEvent(QDragEnterEvent* evento) override;
    void dropEvent(QDropEvent* evento) override;
    // While the lists wait: the user's first key or click fills them before it is handled.
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    enum class Tipo { Lavorazioni, Materiali, Costi, Calcolo };

    void costruisci();
    void CaricaTutto();
    // The lists filled with the list read aside, now.
    void elencoArrivato();
    // The lists read again, the boxes' texts and the proposed code kept: when another program
    // wrote to the register since they were read (or when that cannot be told), or always.
    // Only an asked-for reading (F5) reports a failure; the lists then stay as they were.
    enum class Rilettura { SeCambiato, Sempre };
    void rileggiElenco(Rilettura quando);
    void Vedi(const Modello& modello);
    std::optional<qint64> MaxCodice();
    // MaxCodice within the 32-bit range; nullopt after saying why not.
    std::optional<qint32> codiceLibero();
    void sceltaCodice(int indice);
    void sceltaDescrizione(int indice);
    void nuovo();
    void salva();
    void elimina();
    void apri(Tipo tipo);
    // Shows the window kept in aperta, raising it when it is open, else making it with crea.
    void apriUnaVolta(QPointer<QWidget>& aperta, const std::function<QWidget*(QWidget*)>& crea);
    // The register window and "Duplica modello", beside the seed's commands.
    void apriElenco();
    void duplicaCorrente();
    void scegliCodice(qint32 codice);
    void dopoEliminazione(qint32 codice);
    // The quick quote of the files, or of those the estimator chooses when none are given.
    void preventivoRapido(const QStringList& file);

    frmMain(Archivio& archivio, Apertura* apertura, StatoPreventivo& stato, Messaggi& messaggi,
            FinestreMain finestre, QWidget* parent);

    Archivio& m_archivio;
    Apertura* m_apertura; // where the first list may still be on its way; nullptr when none
    StatoPreventivo& m_stato;
    Messaggi& m_messaggi;
    FinestreMain m_finestre;
    QComboBox* m_codice = nullptr;
    QComboBox* m_descr = nullptr;
    // The lists' entries over one compact copy of the register's list that both share: a
    // register of many thousand models fills in one step, and an entry's text is made only
    // when it is shown.
    ListaModelli* m_codici = nullptr;
    ListaModelli* m_descrizioni = nullptr;
    QPointer<QWidget> m_aperte[4];
    QPointer<QWidget> m_azienda;
    QPointer<QWidget> m_offerta;
    QPointer<QWidget> m_effettoTariffe;
    QPointer<QWidget> m_elenco;
    QPointer<QWidget> m_rapido;
    QByteArray m_geometriaElenco;
    // The code "&Nuovo" proposed, until the lists are refilled or a model is chosen.
    std::optional<qint32> m_proposto;
    bool m_attesaElenco = false;
    // The register's version as the lists were read (see Archivio::versioneAltrui).
    std::optional<qint64> m_versione;
    // Left active once: the start's own activation reads nothing again.
    bool m_lasciata = false;
};

} // namespace offertix
