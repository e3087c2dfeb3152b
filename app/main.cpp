// Offertix: prices an injection mould (die and punch) from the machining, materials and
// additional-cost sheets of each model. The only place that knows where the data lives.

#include "archivio.h"
#include "conversione.h"
#include "frmmain.h"
#include "messaggiqt.h"
#include "statopreventivo.h"

#include <QApplication>
#include <QDir>

using namespace offertix;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Offertix"));
    QApplication::setQuitOnLastWindowClosed(false);

    MessaggiQt messaggi;
    // The database is always the copy beside the program, opened by its bare name.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // An Access file left by the program this one replaces is converted first, if wanted.
    const QString importatore =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("offertix-import"));
    if (!Conversione::prepara(QStringLiteral("Offertix.mdb"), messaggi, importatore))
        return 1;
    auto archivio = Archivio::apri(QStringLiteral("Offertix.mdb"));
    if (!archivio) {
        messaggi.avvisa(QStringLiteral("Impossibile aprire il database Offertix.mdb: %1").arg(archivio.errore()));
        return 1;
    }
    std::unique_ptr<Archivio> db = std::move(archivio).valore();
    StatoPreventivo stato;

    FinestreMain finestre;
    frmMain principale(*db, stato, messaggi, finestre);
    QObject::connect(&principale, &frmMain::uscita, &app, [] { QCoreApplication::exit(0); });
    principale.show();
    return app.exec();
}
