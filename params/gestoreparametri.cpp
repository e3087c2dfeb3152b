#include "params/gestoreparametri.h"

#include "params/frmparametri.h"
#include "store/archivio.h"

#include <QAction>
#include <QEventLoop>

namespace offertix {

namespace {

void inPrimoPiano(QWidget* finestra) {
    if (finestra->isMinimized())
        finestra->showNormal();
    finestra->raise();
    finestra->activateWindow();
}

} // namespace

GestoreParametri::GestoreParametri(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi)
    : m_archivio(archivio), m_stato(stato), m_messaggi(messaggi) {}

GestoreParametri::~GestoreParametri() {
    // A plain delete: no close event, so nothing of the sheet runs.
    delete m_foglio.data();
}

frmParametri* GestoreParametri::aperto() const {
    return m_foglio.data();
}

frmParametri* GestoreParametri::crea() {
    auto* foglio = new frmParametri(m_archivio, m_stato, m_messaggi);
    if (!foglio->carica()) {
        delete foglio;
        return nullptr;
    }
    foglio->setAttribute(Qt::WA_DeleteOnClose);
    // A closed sheet is gone for the gestore at once, even before its deferred deletion.
    QObject::connect(foglio, &QDialog::finished, foglio, [this] { m_foglio.clear(); });
    if (m_storia) {
        // Beside the sheet's own controls, which stay as they are: its context menu.
        auto* storia = new QAction(QStringLiteral("Storia delle &tariffe..."), foglio);
        storia->setObjectName(QStringLiteral("StoriaTariffe"));
        foglio->addAction(storia);
        foglio->setContextMenuPolicy(Qt::ActionsContextMenu);
        QObject::connect(storia, &QAction::triggered, foglio, [this, foglio] { m_storia(foglio); });
    }
    if (m_cambiate) {
        // The rates as the sheet found them, against the row its confirm leaves: read from the
        // register both times, so a store refused or made by another program is not taken for
        // this sheet's change.
        const auto letta = m_archivio.leggiParametri();
        const std::optional<RigaParametri> prima = letta ? *letta : std::nullopt;
        QObject::connect(foglio, &QDialog::accepted, foglio, [this, foglio, prima, valida = letta.ok()] {
            const auto dopo = m_archivio.leggiParametri();
            if (!valida || !dopo || !*dopo)
                return;
            if (prima && prima->p == (*dopo)->p)
                return;
            m_cambiate(foglio, prima, **dopo);
        });
    }
    m_foglio = foglio;
    return foglio;
}

void GestoreParametri::apriNonModale(QWidget*) {
    if (m_foglio) {
        inPrimoPiano(m_foglio);
        return;
    }
    frmParametri* foglio = crea();
    if (!foglio)
        return;
    foglio->show();
    inPrimoPiano(foglio);
}

void GestoreParametri::apriModale(QWidget* chiamante) {
    const QPointer<QWidget> torna(chiamante);
    if (m_foglio && m_foglio->isModal()) {
        // Already shown modally for another caller: wait for the same sheet to close.
        QEventLoop attesa;
        QObject::connect(m_foglio, &QDialog::finished, &attesa, &QEventLoop::quit);
        QObject::connect(m_foglio, &QObject::destroyed, &attesa, &QEventLoop::quit);
        inPrimoPiano(m_foglio);
        attesa.exec();
    } else {
        QPointer<frmParametri> foglio = m_foglio;
        if (foglio) {
            // Open modeless: a window turns modal only when shown again. The caller must not
            // stay usable while it waits (closing it would delete it under its own call).
            const QPoint posizione = foglio->pos();
            foglio->hide();
            foglio->move(posizione);
        } else {
            foglio = crea();
            if (!foglio)
                return;
        }
        // exec() deletes the sheet when it closes (it is WA_DeleteOnClose) and copes with the
        // sheet, or this gestore, being deleted meanwhile; so nothing of this object is
        // touched after it.
        foglio->exec();
    }
    if (torna)
        inPrimoPiano(torna->window());
}

} // namespace offertix
