#pragma once
// DistintaCalcolo: the calculation sheet of a revision, for the shop (never the customer): every
// amount the calculations gave from the revision's frozen copies, sheet by sheet and the summary
// last, each with its formula in words and its operands (value, unit, origin), then the rates of
// the parameter sheet used and the CAD or part-file readings. Laid out as the customer's quote is
// (A4, real text with its fonts embedded, "Pagina N di M" at every foot) and written as it is:
// whole in memory, then beside the target, renamed over it only when all of it is on the disk.

#include "core/esito.h"
#include "core/traccia.h"
#include "history/confronto.h"
#include "store/archivio.h"

#include <QLocale>
#include <QString>

class QPagedPaintDevice;

namespace offertix {

class DistintaCalcolo {
public:
    DistintaCalcolo(const CopiaRevisione& copia, const QString& descrizione, const Confronto::Didascalie& didascalie,
                    QLocale locale = QLocale());

    // The steps the document lists, as the calculations recorded them.
    const Traccia& traccia() const { return m_traccia; }

    // "Distinta di calcolo, modello 17 Coperchio, revisione 3 del 09/03/2026 10:15"
    QString titolo() const;
    // "Distinta di calcolo 17 rev 3 Coperchio.pdf", safe as a file name.
    static QString nomeFile(qint32 codice, int revisione, const QString& descrizione);

    // Paints every page; the number of pages, or why the device would not paint.
    Esito<int> disegna(QPagedPaintDevice& dispositivo) const;
    // Writes the PDF whole or leaves the target as it was; the reason in the user's words.
    Esito<int> esportaPdf(const QString& percorso) const;

    // The line a step is listed under: "caption = amount".
    QString intestazione(const Passo& passo) const;

private:
    CopiaRevisione m_copia;
    QString m_descrizione;
    Traccia m_traccia;
    QLocale m_locale;
};

} // namespace offertix
