#pragma once
// ScritturaPdf: what every PDF the program makes shares. A document is made whole in memory
// first (the PDF engine goes on after a write its device refused), then handed to consegna,
// which writes it beside its target, has the disk hold it, and only then puts it in place.
// dividiAiSaltiPagina keeps each paragraph of a paged QTextDocument on one page, so that the
// PDF's text of a page holds only what that page shows.

#include "core/esito.h"

#include <QByteArray>
#include <QString>

class QPainter;
class QTextDocument;

namespace offertix::ScritturaPdf {

// Writes the bytes beside percorso and renames them over it once all of them are on the disk:
// on any failure the target is as it was and nothing is left beside it. The reason comes back
// in the user's words (a full disk, a read-only folder, a missing permission).
Esito<void> consegna(const QString& percorso, const QByteArray& documento);

// Divides each block of the laid-out document that runs over a page's end where that page ends.
void dividiAiSaltiPagina(QTextDocument& doc, double altezzaPagina);

// Draws page pagina (from 0) of the laid-out document, each page altezzaPagina high and
// larghezza wide, at the painter's origin, in black; the painter is left as it was.
void disegnaPagina(QPainter& pittore, QTextDocument& doc, int pagina, double larghezza, double altezzaPagina);

} // namespace offertix::ScritturaPdf
