#include "store/archivio.h"

#include <QSqlQuery>
#include <QVariant>

namespace offertix {

std::optional<qint64> Archivio::versioneAltrui() const {
    // A server has no such counter; what changed there is found only by reading it again.
    if (m_server)
        return std::nullopt;
    // The counter moves only for commits of other connections, never for this one's own: this
    // program knows its own writes (osservaScritture).
    QSqlQuery& q = istruzione(QStringLiteral("PRAGMA data_version"));
    std::optional<qint64> versione;
    if (esegui(q) && q.next())
        versione = q.value(0).toLongLong();
    // A statement left open would hold a read lock on the file, in another program's way.
    q.finish();
    return versione;
}

} // namespace offertix
