#include "store/archivio.h"
#include "store/motore.h"

#include <QSqlQuery>
#include <QVariant>

namespace offertix {

std::optional<qint64> Archivio::versioneAltrui() const {
    // The counter moves only for commits of other connections, never for this one's own: this
    // program knows its own writes (osservaScritture).
    const QString lettura = m_motore ? m_motore->versioneAltrui() : QString();
    if (lettura.isEmpty())
        return std::nullopt;
    QSqlQuery& q = istruzione(lettura);
    std::optional<qint64> versione;
    if (esegui(q) && q.next())
        versione = q.value(0).toLongLong();
    // A statement left open would hold a read lock on the file, in another program's way.
    q.finish();
    return versione;
}

} // namespace offertix
