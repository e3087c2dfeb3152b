#pragma once
// frmPreventivoRapido: the quick quote of one part file, before anything is stored. It shows
// the file, the choices of the reading (opening direction, parting plane at the largest section
// or at a height typed in mm, which solid of several), each half's derived quantities with their
// units and the summary's eleven amounts, all from the sheets' own calculations with the
// current rates and the shop's rules ("&Regole...").
//
// "Ri&calcola" reads the part again when a choice changed, and recalculates. "Crea &modello"
// stores a new model (the next free code, the file's name as description) with the three
// sheets' rows and the summary in one transaction, then closes; "&Apri nei fogli" stores the
// model only and has the main window open its machining sheet filled in; "Annulla" and Escape
// close and store nothing. A part that cannot be measured shows why, and nothing can be stored.

#include "cad/misurerapide.h"
#include "quick/calcolorapido.h"
#include "quick/seguitorapido.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace offertix {

class Archivio;
class Messaggi;

class frmPreventivoRapido : public QDialog {
    Q_OBJECT
public:
    frmPreventivoRapido(Archivio& archivio, Messaggi& messaggi, cad::MisuratoreRapido& misuratore,
                        SeguitoRapido seguito, QString file, QWidget* genitore = nullptr);

    // Reads the part with the choices shown and calculates. false when the reading was
    // stopped by the estimator (nothing to show).
    bool leggi();

    const std::optional<cad::MisureRapide>& misure() const { return m_misure; }
    const std::optional<Rapido::Preventivo>& preventivo() const { return m_preventivo; }

private:
    void costruisci();
    // The choices as shown; nullopt after a message when the typed height is not a number.
    std::optional<cad::SceltaRapida> scelta();
    void ricalcola();
    // The quote from the part's measures, the stored rules and the current rates, shown.
    void calcola();
    void mostra();
    void mostraMotivo(const QString& motivo);
    void regole();
    void creaModello();
    void apriNeiFogli();
    void aggiornaPulsanti();

    Archivio& m_archivio;
    Messaggi& m_messaggi;
    cad::MisuratoreRapido& m_misuratore;
    SeguitoRapido m_seguito;
    QString m_file;

    std::optional<cad::SceltaRapida> m_letta; // the choices of the last reading
    std::optional<cad::MisureRapide> m_misure;
    std::optional<Rapido::Preventivo> m_preventivo;

    QComboBox* m_apertura = nullptr;
    QButtonGroup* m_piano = nullptr;
    QLineEdit* m_quota = nullptr;
    QComboBox* m_solido = nullptr;
    QLabel* m_nota = nullptr;
    QLabel* m_motivo = nullptr;
    QHash<QString, QLabel*> m_valori; // objectName to the label that shows it
    QPushButton* m_crea = nullptr;
    QPushButton* m_apri = nullptr;
};

} // namespace offertix
