#pragma once
// What the test process has mapped: whether a shared library (named by the start of its file
// name, "libpq.so") is loaded in it, read from the kernel's list of the process's mappings.

#include <QFile>
#include <QString>

namespace offertix::prova {

inline bool libreriaCaricata(const QString& inizio) {
    QFile mappe(QStringLiteral("/proc/self/maps"));
    if (!mappe.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("/proc/self/maps non si legge");
    const QString prefisso = QLatin1Char('/') + inizio;
    for (const QByteArray& riga : mappe.readAll().split('\n'))
        if (QString::fromUtf8(riga).contains(prefisso))
            return true;
    return false;
}

} // namespace offertix::prova
