#pragma once
// frmPreventiviRapidi: quick quotes of several part files at once, each read with the default
// choices (opening along Z, parted at the largest section, the largest solid). A list shows each
// file with its total, or the reason it could not be read or priced. "Crea &modelli" stores one
// model per quoted file, each in its own transaction, with a progress bar; "Annulla" while it
// runs stops between two files: the models made stay, the rest is not stored, and the window
// says how many of each. Files that could not be quoted are never stored.

#include "cad/misurerapide.h"
#include "quick/calcolorapido.h"
#include "quick/seguitorapido.h"

#include <QDialog>
#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace offertix {

class Archivio;
class Messaggi;

class frmPreventiviRapidi : public QDialog {
    Q_OBJECT
public:
    frmPreventiviRapidi(Archivio& archivio, Messaggi& messaggi, cad::MisuratoreRapido& misuratore,
                        SeguitoRapido seguito, QStringList file, QWidget* genitore = nullptr);

    // Reads every file and prices it. A reading the estimator stops leaves that file and the
    // ones after it unread.
    void leggi();

    // One file's row.
    struct Voce {
        QString file;
        std::optional<cad::MisureRapide> misure;
        std::optional<Rapido::Preventivo> preventivo;
        QString motivo;               // why it has no quote
        std::optional<qint32> codice; // the model it was stored as
    };
    const std::vector<Voce>& voci() const { return m_voci; }

public slots:
    void reject() override;

signals:
    // After each model stored while "Crea modelli" runs (its row, its code).
    void modelloCreato(int riga, qint32 codice);

private:
    void calcolaTutti();
    void mostra();
    void regole();
    void creaModelli();
    void annulla();

    Archivio& m_archivio;
    Messaggi& m_messaggi;
    cad::MisuratoreRapido& m_misuratore;
    SeguitoRapido m_seguito;
    std::vector<Voce> m_voci;

    QTableWidget* m_elenco = nullptr;
    QProgressBar* m_avanzamento = nullptr;
    QLabel* m_esito = nullptr;
    QPushButton* m_regole = nullptr;
    QPushButton* m_crea = nullptr;
    bool m_inCorso = false;
    bool m_annullato = false;
};

} // namespace offertix
