#include "app/icona.h"

namespace offertix::Icona {

QIcon programma() {
    QIcon icona;
    // Drawn sizes, no scaling of one picture: the small ones stay sharp.
    for (int lato : {16, 24, 32, 48, 64, 128, 256})
        icona.addFile(QStringLiteral(":/offertix/icona/%1.png").arg(lato), QSize(lato, lato));
    return icona;
}

} // namespace offertix::Icona
