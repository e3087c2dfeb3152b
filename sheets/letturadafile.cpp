#include "sheets/letturadafile.h"

#include "cad/selettore.h"
#include "sheets/avanzamentolettura.h"
#include "ui/cartelle.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace offertix {

namespace {

// The one local file a drag carries, or empty.
QString fileTrascinato(const QMimeData* dati) {
    if (!dati || !dati->hasUrls() || dati->urls().size() != 1 || !dati->urls().first().isLocalFile())
        return {};
    return dati->urls().first().toLocalFile();
}

} // namespace

void LetturaDaFile::installa(QAbstractButton* pulsante, cad::Automazione& cad) {
    auto* selettore = dynamic_cast<cad::Selettore*>(&cad);
    if (!pulsante || !selettore)
        return;
    pulsante->setAcceptDrops(true);
    pulsante->setContextMenuPolicy(Qt::DefaultContextMenu);
    pulsante->installEventFilter(new LetturaDaFile(pulsante, *selettore));
}

QString LetturaDaFile::filtro() {
    return QStringLiteral("File di parti (*.step *.stp *.igs *.iges *.brep);;"
                          "STEP (*.step *.stp);;IGES (*.igs *.iges);;BREP (*.brep)");
}

LetturaDaFile::LetturaDaFile(QAbstractButton* pulsante, cad::Selettore& selettore)
    : QObject(pulsante), m_pulsante(pulsante), m_selettore(selettore) {}

bool LetturaDaFile::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto != m_pulsante)
        return false;
    switch (evento->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(evento);
        if (m_pulsante->isEnabled() && !fileTrascinato(e->mimeData()).isEmpty())
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(evento);
        const QString file = fileTrascinato(e->mimeData());
        if (file.isEmpty() || !m_pulsante->isEnabled()) {
            e->ignore();
            return true;
        }
        e->acceptProposedAction();
        QTimer::singleShot(0, this, [this, file] { leggi(file); });
        return true;
    }
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(evento);
        QMenu menu(m_pulsante);
        menu.setObjectName(QStringLiteral("mnuAcquisisci"));
        QAction* daFile = menu.addAction(QStringLiteral("Leggi da file..."));
        daFile->setObjectName(QStringLiteral("actLeggiDaFile"));
        daFile->setEnabled(m_pulsante->isEnabled());
        // The dialog comes once the menu has gone, from the event loop.
        connect(daFile, &QAction::triggered, this,
                [this] { QTimer::singleShot(0, this, [this] { scegli(); }); });
        menu.exec(e->globalPos());
        return true;
    }
    default:
        return false;
    }
}

void LetturaDaFile::scegli() {
    QFileDialog dialogo(m_pulsante->window(), QStringLiteral("Leggi da file"),
                        m_selettore.cartella().isEmpty() ? Cartelle::documenti() : m_selettore.cartella(),
                        filtro());
    dialogo.setObjectName(QStringLiteral("dlgLeggiDaFile"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog's own words in Italian, whatever translations Qt finds.
    dialogo.setLabelText(QFileDialog::LookIn, QStringLiteral("Cerca in:"));
    dialogo.setLabelText(QFileDialog::FileName, QStringLiteral("Nome del file:"));
    dialogo.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo di file:"));
    dialogo.setLabelText(QFileDialog::Accept, QStringLiteral("Apri"));
    dialogo.setLabelText(QFileDialog::Reject, QStringLiteral("Annulla"));
    QPointer<LetturaDaFile> vivo(this);
    if (dialogo.exec() != QDialog::Accepted || !vivo || dialogo.selectedFiles().isEmpty())
        return;
    leggi(dialogo.selectedFiles().first());
}

void LetturaDaFile::leggi(const QString& file) {
    m_selettore.impostaCartella(QFileInfo(file).absolutePath());
    AvanzamentoLettura avanzamento(m_pulsante->window());
    cad::Selettore::DaFile daFile(m_selettore, file, &avanzamento);
    m_pulsante->click();
}

} // namespace offertix
