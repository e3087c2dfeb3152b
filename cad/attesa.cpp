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
    ciclo.exec(QEventLoop::ExcludeUserInputEvents);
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

bool Attesa::eventFilter(QObject* oggetto, QEvent* evento) {
    if (evento->type() == QEvent::Close) {
        evento->ignore();
        return true;
    }
    return QObject::eventFilter(oggetto, evento);
}

} // namespace offertix::cad
