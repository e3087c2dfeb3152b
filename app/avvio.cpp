#include "app/avvio.h"

#include "core/messaggi.h"
#include "import/conversione.h"
#include "store/apertura.h"
#include "store/archivio.h"
#include "store/collegamento.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace offertix::Avvio {

std::unique_ptr<Apertura> apri(const QString& cartella, Messaggi& messaggi, const QString& importatore,
                               const QString& nome, Archivio::Verifica verifica,
                               const Conversione::Attesa& attesa) {
    if (!QDir::setCurrent(cartella)) {
        messaggi.avvisa(QStringLiteral("Impossibile aprire il database %1: la cartella %2 non è "
                                       "raggiungibile.\nIl programma si chiude.")
                            .arg(nome, QDir::toNativeSeparators(cartella)));
        return nullptr;
    }
    // Conversione has told the user why when it says no.
    if (!Conversione::prepara(nome, messaggi, importatore, attesa))
        return nullptr;
    const bool esisteva = QFileInfo::exists(nome);
    ResocontoApertura resoconto;
    auto archivio = Apertura::apri(nome, 10000, &resoconto, verifica);
    if (!archivio) {
        // Only what is true: SQLite may have rolled back a journal before the refusal.
        const QString fine =
            !resoconto.accaduto.isEmpty()
                ? QStringLiteral("Prima del rifiuto %1; il programma si chiude.").arg(resoconto.accaduto)
            : esisteva ? QStringLiteral("Il file è rimasto com'era e il programma si chiude.")
                       : QStringLiteral("Il programma si chiude.");
        messaggi.avvisa(
            QStringLiteral("Impossibile aprire il database %1: %2.\n%3").arg(nome, archivio.errore(), fine));
        return nullptr;
    }
    std::unique_ptr<Apertura> aperto = std::move(archivio).valore();
    sorveglia(aperto->archivio(), messaggi, [] { QCoreApplication::exit(1); });
    return aperto;
}

std::unique_ptr<Archivio> apriArchivio(const QString& cartella, Messaggi& messaggi,
                                       const QString& importatore, const QString& nome) {
    auto aperto = apri(cartella, messaggi, importatore, nome, Archivio::Verifica::Subito);
    return aperto ? aperto->prendiArchivio() : nullptr;
}

std::unique_ptr<Apertura> apriServer(const Collegamento& server, Messaggi& messaggi) {
    // Old summaries are looked for at the first read of revisions or write, not before the
    // window: on a large register the look is a good part of the wait.
    auto archivio = Apertura::apriServer(server.stringa, server.nome, Archivio::Verifica::InDisparte);
    if (!archivio) {
        messaggi.avvisa(
            QStringLiteral("Impossibile aprire il registro sul server %1: %2.\nIl programma si chiude.")
                .arg(server.nome, archivio.errore()));
        return nullptr;
    }
    return std::move(archivio).valore();
}

void sorveglia(Archivio& archivio, Messaggi& messaggi, std::function<void()> chiudi) {
    // Called in the middle of the operation that met the damage: the message and the end wait
    // for the event loop, after the window has said what failed.
    archivio.quandoDanneggiato([&messaggi, chiudi = std::move(chiudi), nome = archivio.percorso()] {
        QTimer::singleShot(0, QCoreApplication::instance(), [&messaggi, chiudi, nome] {
            messaggi.avvisa(QStringLiteral("Il database %1 è danneggiato: per non peggiorarlo il programma "
                                           "non vi scrive più nulla e si chiude.\nIl file resta com'è, per "
                                           "il recupero.")
                                .arg(nome));
            chiudi();
        });
    });
}

} // namespace offertix::Avvio
