#pragma once
// frmConsuntivo: the actual cost of a revision, typed line by line against the summary's eleven
// amounts. Beside each line the quoted amount, the difference and its percentage, kept up to date
// as the user types, and the same in total (see Scostamenti for what the total compares).
// A line is read as the window shows amounts: the user's regional separators, thousands groups
// included where the display groups them ("1.150.000,5" in Italian), or a plain number. A line
// that does not read is shown in red at once, and the total says it is incomplete instead of
// leaving the line out. "&Conferma" stores the actual costs (an empty line: not given) and
// closes; a text that is not a number is told naming its line, nothing is stored and the window
// stays open.

#include "store/archivio.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace offertix {

class Messaggi;

class frmConsuntivo : public QDialog {
    Q_OBJECT
public:
    frmConsuntivo(Archivio& archivio, Messaggi& messaggi, const Revisione& revisione, const QString& descr,
                  QWidget* genitore = nullptr);

    // Checks, stores and closes; false when nothing was stored.
    bool conferma();

    // An amount as the window shows it: two decimals in the user's regional form.
    static QString importo(const std::optional<double>& v);
    static QString percentuale(const std::optional<double>& v);
    // The amount a typed text stands for: what importo() shows reads back, as does a number
    // without groups (Numeri::leggi). Groups are taken only where the display writes them and
    // only where they fall every three digits, so "1.150" is 1150 in Italian, while in the C
    // locale (no groups shown) "1,150" is no number rather than a guess between 1150 and 1.15.
    static std::optional<double> leggi(const QString& testo);

signals:
    void salvato();

protected:
    // Escape closes nothing: what was typed stays until "&Annulla" or the close box.
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void aggiorna();

    Archivio& m_archivio;
    Messaggi& m_messaggi;
    Revisione m_revisione;
    QList<QLineEdit*> m_campi;
    QList<QLabel*> m_differenze, m_percentuali;
    QLabel *m_totalePreventivo = nullptr, *m_totaleConsuntivo = nullptr, *m_totaleDifferenza = nullptr,
           *m_totalePercentuale = nullptr;
};

} // namespace offertix
