#include "app/avvio.h"

#include "core/messaggi.h"
#include "import/conversione.h"
#include "store/archivio.h"

#include <QDir>
#include <QFileInfo>

namespace offertix::Avvio {

std::unique_ptr<Archivio> apriArchivio(const QString& cartella, Messaggi& messaggi,
                                       const QString& importatore, const QString& nome) {
    if (!QDir::setCurrent(cartella)) {
        messaggi.avvisa(QStringLiteral("Impossibile aprire il database %1: la cartella %2 non è "
                                       "raggiungibile.\nIl programma si chiude.")
                            .arg(nome, QDir::toNativeSeparators(cartella)));
        return nullptr;
    }
    // Conversione has told the user why when it says no.
    if (!Conversione::prepara(nome, messaggi, importatore))
        return nullptr;
    const bool esisteva = QFileInfo::exists(nome);
    auto archivio = Archivio::apri(nome);
    if (!archivio) {
        const QString fine = esisteva ? QStringLiteral("Il file è rimasto com'era e il programma si chiude.")
                                      : QStringLiteral("Il programma si chiude.");
        messaggi.avvisa(
            QStringLiteral("Impossibile aprire il database %1: %2.\n%3").arg(nome, archivio.errore(), fine));
        return nullptr;
    }
    return std::move(archivio).valore();
}

} // namespace offertix::Avvio
