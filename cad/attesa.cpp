#include "cad/attesa.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

namespace offertix::cad {

Attesa::Attesa(QObject* parent) : QObject(parent) {}

Attesa::~Attesa() = default;

void Attesa::attendi() {
    if (m_terminata) {
        m_terminata = false;
        return;
    }
    QEventLoop ciclo;
    m_ciclo = &ciclo;
    // A window closed under a reading would be deleted while the reading still runs in
    // one of its slots.
    QCoreApplication::instance()->installEventFilter(this);
    // Not ExcludeUserInputEvents: that flag keeps the input queued and replays it afterwards
    // ("55" typed during a reading landing in a field as an extra "55"). The filter drops it.
    ciclo.exec();
    QCoreApplication::instance()->removeEventFilter(this);
    m_ciclo = nullptr;
    m_terminata = false;
}

void Attesa::termina() {
    if (m_ciclo)
        m_ciclo->quit();
    else
        m_terminata = true;
}

namespace {

// What the user gives a window: dropped during a wait. Moving the mouse, painting, timers and
// sockets go on.
bool inputUtente(QEvent::Type tipo) {
    switch (tipo) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Attesa::eventFilter(QObject* oggetto, QEvent* evento) {
    if (!m_ammessi.isEmpty() && (inputUtente(evento->type()) || evento->type() == QEvent::Close)) {
        for (QObject* o = oggetto; o; o = o->parent()) {
            if (m_ammessi.contains(o))
                return QObject::eventFilter(oggetto, evento);
        }
    }
    if (inputUtente(evento->type())) {
        evento->ignore();
        return true;
    }
    if (evento->type() == QEvent::Close) {
        evento->ignore();
        return true;
    }
    return QObject::eventFilter(oggetto, evento);
}

} // namespace offertix::cad
