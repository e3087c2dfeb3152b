#pragma once
// Avanzamento: what the user sees while a part file is read, and how they stop it (a window
// with "Annulla", in the sheets). The reading holds every other input back (Attesa); the
// objects ammessi() names receive theirs.

#include <QList>
#include <QString>
#include <functional>

class QObject;

namespace offertix::cad {

class Avanzamento {
public:
    virtual ~Avanzamento() = default;

    // The reading of `file` has started; annulla() stops it at once, with nothing read.
    virtual void inizia(const QString& file, std::function<void()> annulla) = 0;
    // The reading has ended, however.
    virtual void finisce() = 0;
    // The objects that take the user's input during the reading (the window, its buttons).
    virtual QList<QObject*> ammessi() const = 0;
};

} // namespace offertix::cad
