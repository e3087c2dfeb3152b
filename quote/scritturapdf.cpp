#include "quote/scritturapdf.h"

#include "core/motivosistema.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cerrno>
#include <cmath>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#else
#include <io.h>
#endif

namespace offertix::ScritturaPdf {

namespace {

// The page a line of the laid-out document is on, from 0; a line that begins on a page's
// edge, as the layout puts the first line of a page, is on the page it begins.
int paginaDi(double y, double altezzaPagina) {
    return int(std::floor((y + 0.5) / altezzaPagina));
}

} // namespace

// Qt's document layout draws every block that touches the page it is asked for whole: the
// painter's clip hides the lines beyond the page from the eye but not from the PDF's text, so a
// paragraph that runs over a page break would be found on both pages. Each such paragraph is
// divided where its page ends, so that every block lies on one page; the layout puts the lines
// where they were, the first of the new block at the top of the next page.
void dividiAiSaltiPagina(QTextDocument& doc, double altezzaPagina) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* disposizione = b.layout();
        if (!disposizione || disposizione->lineCount() < 2)
            continue;
        const double alto = doc.documentLayout()->blockBoundingRect(b).top();
        const int pagina = paginaDi(alto + disposizione->lineAt(0).y(), altezzaPagina);
        for (int i = 1; i < disposizione->lineCount(); ++i) {
            const QTextLine riga = disposizione->lineAt(i);
            if (paginaDi(alto + riga.y(), altezzaPagina) == pagina)
                continue;
            QTextBlockFormat seguito = b.blockFormat();
            seguito.setTopMargin(0);
            QTextCursor c(&doc);
            c.setPosition(b.position() + riga.textStart());
            c.insertBlock(seguito, b.charFormat());
            break; // the new block comes next in the loop and is divided in turn
        }
    }
}

namespace {

// Why a file written whole could not be put in its place, in the user's words.
QString motivoConsegna(const QFileDevice& file) {
    const QString sistema = motivoFile(file);
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return QStringLiteral("il disco è pieno");
    case QFileDevice::RenameError:
        return QStringLiteral("il file non si può mettere al suo posto (%1)").arg(sistema);
    default:
        return QStringLiteral("errore di scrittura del file (%1)").arg(sistema);
    }
}

// Why the file could not be opened for writing beside its target. QSaveFile words some refusals
// itself ("Existing file ... is not writable") and leaves the system's reason out, so the system
// is asked again: a read-only, full or over-quota disk is told as such, a folder or a file
// without the permission as before.
QString motivoApertura(const QString& percorso) {
    const QFileInfo info(percorso);
    const QString cartella = QDir::toNativeSeparators(info.absolutePath());
    if (!QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("la cartella %1 non esiste").arg(cartella);
    int codice = 0;
#if defined(Q_OS_UNIX)
    const QByteArray dove = QFile::encodeName(info.exists() ? percorso : info.absolutePath());
    if (::access(dove.constData(), W_OK) != 0)
        codice = errno;
#endif
    // The disk's own refusals, beyond the folder's or the file's permission.
    bool delDisco = codice == EROFS || codice == ENOSPC;
#ifdef EDQUOT
    delDisco = delDisco || codice == EDQUOT;
#endif
    if (delDisco)
        return QStringLiteral("nella cartella %1 non si può scrivere: %2").arg(cartella, motivoErrno(codice));
    return QStringLiteral("nella cartella %1 non si può scrivere: è di sola lettura o manca il permesso")
        .arg(cartella);
}

// Writes the bytes into the file and onto the disk itself; the reason in the user's words
// when it could not, empty when done. A write cut short on a full disk or quota tells Qt
// nothing of its reason, so on Unix the bytes go straight to the file's descriptor, each
// refusal with its errno. The disk is then asked to hold them (fsync): a disk that takes
// writes into its cache and finds no room only later (a network share, a quota, delayed
// allocation) says so there, and QSaveFile's commit does not look at that answer.
QString scriviSulDisco(QSaveFile& file, const QByteArray& dati) {
#if defined(Q_OS_UNIX)
    const int descrittore = file.handle();
    qint64 scritti = 0;
    while (scritti < dati.size()) {
        const ssize_t n = ::write(descrittore, dati.constData() + scritti, size_t(dati.size() - scritti));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return motivoErrno(n < 0 ? errno : EIO);
        scritti += n;
    }
    if (::fsync(descrittore) != 0)
        return motivoErrno(errno);
#else
    if (file.write(dati) != dati.size() || !file.flush())
        return motivoFile(file);
    // Through the C runtime's descriptor of the file, where Qt gives one.
    if (const int descrittore = file.handle(); descrittore >= 0 && ::_commit(descrittore) != 0)
        return motivoErrno(errno);
#endif
    return {};
}

} // namespace

Esito<void> consegna(const QString& percorso, const QByteArray& documento) {
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        return Errore{motivoApertura(percorso)};
    if (const QString perche = scriviSulDisco(file, documento); !perche.isEmpty()) {
        file.cancelWriting();
        return Errore{perche};
    }
    if (!file.commit())
        return Errore{motivoConsegna(file)};
    return {};
}

void disegnaPagina(QPainter& pittore, QTextDocument& doc, int pagina, double larghezza, double altezzaPagina) {
    pittore.save();
    const QRectF taglio(0, pagina * altezzaPagina, larghezza, altezzaPagina);
    pittore.translate(0, -taglio.top());
    pittore.setClipRect(taglio);
    QAbstractTextDocumentLayout::PaintContext contesto;
    // The layout moves a line that would cross a page's end to the next page, so each line
    // lies wholly on one page, but its edge may lie exactly on the page's edge; the layout
    // draws every line that touches its clip, and the painter's clip would hide the
    // neighbour's line from the eye, not from the PDF's text. A clip a pixel inside the
    // page at both ends takes each line on its own page only.
    contesto.clip = taglio.adjusted(0, 1, 0, -1);
    contesto.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&pittore, contesto);
    pittore.restore();
}

} // namespace offertix::ScritturaPdf
