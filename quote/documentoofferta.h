#pragma once
// DocumentoOfferta: the quote the customer receives, laid out once for any paged device (the PDF
// writer, a printer, the print preview). A4 portrait; the logo and the shop's block at the top,
// the quote's number and date, the customer, the subject, the amounts with the summary's
// captions, the validity and the notes; the terms and "Pagina N di M" at the foot of every
// page. Real text, its fonts embedded by Qt's PDF engine, so it can be searched and copied.

#include "core/datiofferta.h"
#include "core/esito.h"
#include "core/righe.h"

#include <QLocale>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPageLayout;
class QTextDocument;

namespace offertix {

struct ContenutoOfferta {
    RigaAzienda azienda;
    RigaOfferta offerta;
    QString descrizione; // the model's
    Riga totali;         // the model's stored Totali row, v1 .. v11
    // The summary's caption of a field ("txt11" -> "Costo totale compreso aggiuntivi").
    std::function<QString(const QString& campo)> didascalia;
    // The revision whose amounts totali holds; 0 when they belong to none (a file whose summary
    // was confirmed where no revision was kept).
    int revisione = 0;
};

class DocumentoOfferta {
public:
    explicit DocumentoOfferta(ContenutoOfferta contenuto, QLocale locale = QLocale());

    // The page the quote is made for: A4 portrait with its margins.
    static QPageLayout impaginazione();

    // Paints every page on the device, as laid out on its current page layout. The number of
    // pages, or why the device would not paint.
    Esito<int> disegna(QPagedPaintDevice& dispositivo) const;

    // Writes the PDF beside the target and puts it in place whole: on any failure the target is
    // as it was and no partial file is left. The reason comes back in the user's words.
    Esito<int> esportaPdf(const QString& percorso) const;

    // "Preventivo 17 Coperchio.pdf", with each character a file name cannot hold replaced.
    static QString nomeFile(qint32 codice, const QString& descrizione);

    // The amount lines: caption and amount text, the total last.
    QList<QPair<QString, QString>> righeImporti() const;
    // "Preventivo n. 17/3 del 09/03/2026" for revision 3, "Preventivo n. 17 del 09/03/2026" for none
    QString titolo() const;

private:
    ContenutoOfferta m_contenuto;
    QLocale m_locale;
};

} // namespace offertix
