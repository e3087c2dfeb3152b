#pragma once
// The reason a file operation failed, in the program's language. Qt and the C library give the
// system's reason in English ("Permission denied", "No space left on device"); a message to the
// user names it in Italian instead, and falls back to the system's own text only for a reason
// not listed here.

#include <QString>

class QFileDevice;

namespace offertix {

// The Italian reason for an errno value; the system's own text for one not listed.
QString motivoErrno(int codice);

// The Italian reason for a system text as QFileDevice::errorString() or strerror() give it
// (also when it ends a longer text, as "Cannot open x: Permission denied"); the text unchanged
// when it is not known.
QString motivoDiSistema(const QString& testo);

// motivoDiSistema of the device's last error.
QString motivoFile(const QFileDevice& file);

} // namespace offertix
