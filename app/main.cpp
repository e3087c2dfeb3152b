// Offertix: prices an injection mould (die and punch) from the machining, materials and
// additional-cost sheets of each model. The only place that knows where the data lives.

#include "archivio.h"
#include "avvio.h"
#include "frmcalcolo.h"
#include "frmcosti.h"
#include "frmlavorazioni.h"
#include "frmmain.h"
#include "frmmateriali.h"
#include "gestoreparametri.h"
#include "messaggiqt.h"
#include "statopreventivo.h"

#ifdef Q_OS_WIN
#include "automazionesolidedge.h"
#else
#include "automazionefreecad.h"
#endif

#include "cad/selettore.h"

#include <QApplication>
#include <QDir>

using namespace offertix;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Offertix"));
    QApplication::setQuitOnLastWindowClosed(false);

    MessaggiQt messaggi;
    // The database is the copy beside the program; an importer beside it converts an Access
    // file left by the program this one replaces.
    const QString cartella = QCoreApplication::applicationDirPath();
    std::unique_ptr<Archivio> db =
        Avvio::apriArchivio(cartella, messaggi, QDir(cartella).filePath(QStringLiteral("offertix-import")));
    if (!db)
        return 1;
    StatoPreventivo stato;
    // The CAD application beside the program, reached afresh at each reading.
#ifdef Q_OS_WIN
    cad::AutomazioneSolidEdge applicazioneCad;
#else
    cad::AutomazioneFreeCAD applicazioneCad;
#endif
    // Or a part file dropped on an "Acquisisci" button, read by the reader beside the program.
    cad::Selettore cad(applicazioneCad, QDir(cartella).filePath(QStringLiteral("offertix-parte")));
    // Declared before the main window, so it outlives the sheets the main window deletes.
    GestoreParametri parametri(*db, stato, messaggi);

    FinestreMain finestre;
    finestre.parametri = [&](QWidget* principale) { parametri.apriNonModale(principale); };
    finestre.lavorazioni = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmLavorazioni(*db, stato, messaggi, cad, parametri, principale);
        finestra->carica();
        return finestra;
    };
    finestre.materiali = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmMateriali(*db, stato, messaggi, parametri, principale);
        finestra->carica();
        return finestra;
    };
    finestre.costi = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmCosti(*db, stato, messaggi, parametri, principale);
        finestra->carica();
        return finestra;
    };
    finestre.calcolo = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmCalcolo(*db, stato, messaggi, principale);
        finestra->carica();
        return finestra;
    };

    frmMain principale(*db, stato, messaggi, finestre);
    QObject::connect(&principale, &frmMain::uscita, &app, [] { QCoreApplication::exit(0); });
    principale.show();
    return app.exec();
}
