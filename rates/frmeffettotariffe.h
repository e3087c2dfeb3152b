#pragma once
// frmEffettoTariffe: "Effetto delle tariffe", the models whose last revision a set of rates
// moves (EffettoTariffe): code, description, customer, the last revision's date and total, the
// total recomputed at the reference rates, the difference in € and %, and the rates that cause
// it. The reference is the current rates or those in force at a point of the rate history.
// Sorted by any column, filtered as the user types, exported to CSV or XLSX, totals of the
// shown rows at the foot. "Riprezza" makes, for each chosen row and after a question, a new
// revision at the current rates (Riprezzo), one model at a time, with a progress bar and
// "Annulla" between models; the rows show the new totals at once.
// The listing fills as the register is read, with the same progress bar and "Annulla", and the
// window stays usable meanwhile.

#include "core/righe.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace offertix {

class Archivio;
class Messaggi;
class ModelloEffetto;

class frmEffettoTariffe : public QWidget {
    Q_OBJECT
public:
    // Where the export goes: asks the user and gives the path, or an empty text.
    using SceltaFile = std::function<QString(QWidget* finestra)>;

    frmEffettoTariffe(Archivio& archivio, Messaggi& messaggi, QWidget* parent = nullptr);
    ~frmEffettoTariffe() override;

    // Reads the rate history into the choice of reference and the listing at the reference
    // chosen; false, after a message, when the register could not be read.
    bool carica();
    // The listing again at the reference: the current rates (nullopt) or those right after
    // store `modifica` of the history (0: before its first).
    bool elenca(std::optional<int> modifica);
    void impostaSceltaFile(SceltaFile scelta) { m_sceltaFile = std::move(scelta); }
    // How many models go by between two looks at the event loop while the listing fills.
    void impostaBlocco(int modelli) { m_blocco = modelli; }

    // The commands of the buttons.
    void riprezza();
    void esporta();
    void apriStoria();
    // Stops the listing or the re-pricing under way, between two models.
    void annulla() { m_annullato = true; }

    const ModelloEffetto& modello() const { return *m_modello; }
    QSortFilterProxyModel* vista() const { return m_filtro; }
    bool occupato() const { return m_occupato; }

signals:
    // Models given a new revision by "Riprezza".
    void riprezzati(const QList<qint32>& codici);

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void costruisci();
    void aggiornaPiede();
    void adattaColonne();
    void occupa(bool occupato);
    std::optional<int> modificaScelta() const;

    Archivio& m_archivio;
    Messaggi& m_messaggi;
    ModelloEffetto* m_modello = nullptr;
    QSortFilterProxyModel* m_filtro = nullptr;
    QComboBox* m_riferimento = nullptr;
    QLineEdit* m_cerca = nullptr;
    QTableView* m_tabella = nullptr;
    QLabel* m_piede = nullptr;
    QLabel* m_stato = nullptr;
    QProgressBar* m_avanzamento = nullptr;
    QPushButton* m_annulla = nullptr;
    QPushButton* m_riprezza = nullptr;
    QPushButton* m_esporta = nullptr;
    QPushButton* m_storia = nullptr;
    SceltaFile m_sceltaFile;
    int m_blocco = 2000;
    bool m_occupato = false;
    bool m_annullato = false;
    bool m_chiudiDopo = false;
    bool m_attuali = true;             // the listing's reference is the current rates
    RigaParametri m_riferimentoElenco; // the rates the listing was computed at
};

} // namespace offertix
