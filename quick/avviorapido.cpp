/*
 * Turns part files into a quick-quote window. Dropped addresses and dialog choices both become a
 * plain list of paths, and apri picks the window by the length of that list. The window is read
 * before it is returned, so the caller has only to show it. No parent is passed to it, and it
 * keeps working with the archive, messages and measurer it was given, so these must outlive it.
 */
#include "quick/avviorapido.h"

#include "core/messaggi.h"
#include "quick/frmpreventivirapidi.h"
#include "quick/frmpreventivorapido.h"
#include "sheets/letturadafile.h"
#include "ui/cartelle.h"

#include <QFileDialog>
#include <QFileInfo>

namespace offertix::AvvioRapido {

bool fileDiParte(const QString& file) {
    static const QStringList estensioni = {QStringLiteral("step"), QStringLiteral("stp"),
                                           QStringLiteral("igs"), QStringLiteral("iges"),
                                           QStringLiteral("brep")};
    // suffix() is what follows the last dot: "a.v2.STEP" gives "step" and passes, "a.step.zip"
    // gives "zip" and does not.
    return estensioni.contains(QFileInfo(file).suffix().toLower());
}

QStringList fileDiParti(const QList<QUrl>& indirizzi) {
    QStringList file;
    for (const QUrl& u : indirizzi)
        if (u.isLocalFile() && fileDiParte(u.toLocalFile()))
            file << u.toLocalFile();
    return file;
}

QStringList scegli(QWidget* genitore) {
    // The folder the last part file came from, for this session.
    static QString cartella;
    QFileDialog dialogo(genitore, QStringLiteral("Preventivo rapido da file"),
                        cartella.isEmpty() ? Cartelle::documenti() : cartella, LetturaDaFile::filtro());
    dialogo.setObjectName(QStringLiteral("dlgPreventivoRapido"));
    dialogo.setFileMode(QFileDialog::ExistingFiles);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setLabelText(QFileDialog::LookIn, QStringLiteral("Cerca in:"));
    dialogo.setLabelText(QFileDialog::FileName, QStringLiteral("Nome del file:"));
    dialogo.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo di file:"));
    dialogo.setLabelText(QFileDialog::Accept, QStringLiteral("Apri"));
    dialogo.setLabelText(QFileDialog::Reject, QStringLiteral("Annulla"));
    if (dialogo.exec() != QDialog::Accepted)
        return {};
    const QStringList scelti = dialogo.selectedFiles();
    // A cancelled dialog has returned by now, so it leaves the remembered folder alone.
    if (!scelti.isEmpty())
        cartella = QFileInfo(scelti.first()).absolutePath();
    return scelti;
}

QWidget* apri(const QStringList& file, Archivio& archivio, Messaggi& messaggi,
              cad::MisuratoreRapido* misuratore, const SeguitoRapido& seguito) {
    if (file.isEmpty())
        return nullptr;
    if (!misuratore) {
        messaggi.avvisa(
            QStringLiteral("Il preventivo rapido non è disponibile: manca il lettore dei file di parti !"));
        return nullptr;
    }
    if (file.size() == 1) {
        auto* finestra = new frmPreventivoRapido(archivio, messaggi, *misuratore, seguito, file.first());
        // False means the reading was stopped; a file that cannot be measured still gets its
        // window, with the reason in it.
        if (!finestra->leggi()) {
            delete finestra;
            return nullptr;
        }
        return finestra;
    }
    auto* finestra = new frmPreventiviRapidi(archivio, messaggi, *misuratore, seguito, file);
    // The list is returned even after a stopped reading, since its rows say which files were not
    // read.
    finestra->leggi();
    return finestra;
}

} // namespace offertix::AvvioRapido
