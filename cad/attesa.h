#pragma once
// Attesa: a wait on the user-interface thread for an answer from outside (the CAD
// application), with no time limit. While it waits, events keep flowing, so the windows
// keep painting and sockets keep being served, but the user's input is dropped: a key, a
// click, a wheel turn or a drop given while the hourglass shows never reaches a window, not
// even once the wait is over, and a request to close a window is refused. The wait ends only
// when termina() is called.

#include <QList>
#include <QObject>

class QEventLoop;

namespace offertix::cad {

class Attesa : public QObject {
    Q_OBJECT

public:
    explicit Attesa(QObject* parent = nullptr);
    ~Attesa() override;

    // Returns once termina() has been called, from a slot run during the wait or before it.
    void attendi();
    // Ends the current wait, or makes the next one return at once.
    void termina();
    // The objects (and their children) whose input still goes through during a wait: the
    // window that lets the user stop it. Empty by default.
    void ammetti(QList<QObject*> oggetti) { m_ammessi = std::move(oggetti); }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    QEventLoop* m_ciclo = nullptr;
    bool m_terminata = false;
    QList<QObject*> m_ammessi;
};

} // namespace offertix::cad
