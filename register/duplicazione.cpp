#include "register/duplicazione.h"

#include "store/archivio.h"
#include "core/messaggi.h"

#include <limits>

namespace offertix {

QString Duplicazione::nessunCodiceLibero() {
    return QStringLiteral("Non ci sono più codici liberi: il codice più alto, %1, è già il massimo !")
        .arg(std::numeric_limits<qint32>::max());
}

std::optional<qint32> Duplicazione::duplica(Archivio& archivio, Messaggi& messaggi, qint32 codice) {
    const auto copia = archivio.duplicaModello(codice);
    if (!copia) {
        messaggi.avvisa(QStringLiteral("Impossibile duplicare il modello: %1 !").arg(copia.errore()));
        return std::nullopt;
    }
    if (!copia->has_value()) {
        messaggi.avvisa(nessunCodiceLibero());
        return std::nullopt;
    }
    return **copia;
}

} // namespace offertix
