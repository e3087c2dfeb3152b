// Offertix: prices an injection mould (die and punch) from the machining, materials and
// additional-cost sheets of each model. The only place that knows where the data lives.

#include "app/attesaconversione.h"
#include "app/avvio.h"
#include "app/caratteri.h"
#include "app/frminformazioni.h"
#include "app/frmmain.h"
#include "app/icona.h"
#include "app/misuratore.h"
#include "app/rigacomando.h"
#include "app/sedearchivio.h"
#include "app/stile.h"
#include "app/traduzioniqt.h"
#include "cad/misurerapide.h"
#include "core/statopreventivo.h"
#include "params/gestoreparametri.h"
#include "quick/avviorapido.h"
#include "quote/frmazienda.h"
#include "quote/frmofferta.h"
#include "rates/frmeffettotariffe.h"
#include "rates/frmstoriatariffe.h"
#include "sheets/frmcosti.h"
#include "sheets/frmlavorazioni.h"
#include "sheets/frmmateriali.h"
#include "store/apertura.h"
#include "store/archivio.h"
#include "summary/frmcalcolo.h"
#include "ui/messaggiqt.h"

#ifdef Q_OS_WIN
#include "cad/automazionesolidedge.h"
#include <QFontDatabase>
#else
#include "cad/automazionedifferita.h"
#endif

#include "cad/selettore.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <QSettings>

using namespace offertix;

namespace {

// Ends the program once the window has been painted, from the event loop after the paint, and
// its lists are filled.
class DopoPrimaPittura : public QObject {
public:
    explicit DopoPrimaPittura(frmMain& finestra) : m_finestra(finestra) {
        connect(&finestra, &frmMain::elencoCaricato, this, [this] { forseFine(); });
    }
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && !m_dipinta) {
            m_dipinta = true;
            QTimer::singleShot(0, this, [this] {
                m_dopoPittura = true;
                forseFine();
            });
        }
        return QObject::eventFilter(oggetto, evento);
    }

private:
    void forseFine() {
        if (m_dopoPittura && !m_finestra.elencoInAttesa())
            QCoreApplication::exit(m_finestra.isVisible() ? 0 : 3);
    }
    frmMain& m_finestra;
    bool m_dipinta = false;
    bool m_dopoPittura = false;
};

} // namespace

int main(int argc, char* argv[]) {
    // Read before QApplication, which needs a display: "offertix --version" works without one.
    QStringList argomenti;
    for (int i = 0; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    const RigaComando::Richiesta richiesta = RigaComando::leggi(argomenti);
    if (richiesta.azione != RigaComando::Azione::Avvia) {
        std::fputs(richiesta.testo.toLocal8Bit().constData(), richiesta.suErrore() ? stderr : stdout);
        return richiesta.codiceUscita();
    }

    // Fontconfig's set-up goes on beside QApplication's start and the register's opening.
    CaratteriInDisparte impostazioneCaratteri;
    QApplication app(argc, argv);
    // Before any window: the style every window takes.
    QApplication::setStyle(new StileOffertix);
    QApplication::setApplicationName(QStringLiteral("Offertix"));
    QApplication::setApplicationVersion(QStringLiteral(OFFERTIX_VERSIONE));
    // The desktop entry's name: a Wayland desktop finds the entry, and its icon, by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.offertix.offertix"));
    // Every window takes it; the message boxes keep no icon of their own inside.
    QApplication::setWindowIcon(Icona::programma());
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's dialogs (open, save, print) speak the user's language, as the program's windows do.
    const TraduzioniQt traduzioni;
#ifdef Q_OS_WIN
    // The fonts the windows fall back to travel with the program, in fonts\ beside it, so that
    // a Windows without them shows the captions as designed.
    const QDir caratteri(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts")));
    for (const QString& nome : caratteri.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(caratteri.filePath(nome));
#endif

    MessaggiQt messaggi;
    // A shop's server named in the settings, unless the command line names a file.
    const auto server = richiesta.archivio.isEmpty()
                            ? SedeArchivio::server(QCoreApplication::applicationDirPath())
                            : Esito<std::optional<Collegamento>>(std::nullopt);
    if (!server) {
        messaggi.avvisa(server.errore());
        return 1;
    }
    // The opening stays for the whole session: it owns what it left running beside the start.
    std::unique_ptr<Apertura> apertura;
    QString percorso;
    if (*server) {
        apertura = Avvio::apriServer(**server, messaggi);
        percorso = (*server)->nome;
    } else {
        // Chosen before Avvio moves the current directory, against which --archivio is read. An
        // importer beside the program converts an Access file left by the program this one
        // replaces.
        const auto sede = SedeArchivio::scegli(QCoreApplication::applicationDirPath(), richiesta.archivio);
        if (!sede) {
            messaggi.avvisa(sede.errore());
            return 1;
        }
        // A large Access file takes seconds to convert: a window shows it and can stop it.
        AttesaConversione attesa;
        apertura = Avvio::apri(
            sede->cartella, messaggi,
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("offertix-import")),
            sede->nome,
            // The whole file's check goes on beside the window: on a large register it would
            // otherwise be most of the wait before the window appears.
            Archivio::Verifica::InDisparte,
            [&attesa](qint64 trascorsi) { return attesa.continua(trascorsi); });
        percorso = QDir::toNativeSeparators(sede->percorso());
    }
    if (!apertura)
        return 1;
    Archivio& db = apertura->archivio();
    StatoPreventivo stato;
    // The CAD application beside the program, reached afresh at each reading.
#ifdef Q_OS_WIN
    cad::AutomazioneSolidEdge applicazioneCad;
#else
    // The FreeCAD chain, out of its module at the first reading.
    cad::AutomazioneDifferita applicazioneCad(cad::AutomazioneDifferita::moduloDelProgramma());
#endif
    // Or a part file dropped on an "Acquisisci" button, read by the reader beside the program.
    cad::Selettore cad(applicazioneCad,
                       QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("offertix-parte")));
    // Declared before the main window, so it outlives the sheets the main window deletes.
    GestoreParametri parametri(db, stato, messaggi);

    FinestreMain finestre;
    finestre.parametri = [&](QWidget* principale) { parametri.apriNonModale(principale); };
    finestre.lavorazioni = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmLavorazioni(db, stato, messaggi, cad, parametri, principale);
        finestra->carica();
        return finestra;
    };
    finestre.materiali = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmMateriali(db, stato, messaggi, parametri, principale);
        finestra->carica();
        return finestra;
    };
    finestre.costi = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmCosti(db, stato, messaggi, parametri, principale);
        finestra->carica();
        return finestra;
    };
    finestre.calcolo = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmCalcolo(db, stato, messaggi, principale);
        finestra->carica();
        return finestra;
    };
    finestre.informazioni = [percorso](QWidget* principale) {
        frmInformazioni informazioni(percorso, principale);
        informazioni.exec();
    };
    finestre.azienda = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmAzienda(db, messaggi, {}, principale);
        if (finestra->carica())
            return finestra;
        delete finestra;
        return nullptr;
    };
    finestre.offerta = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmOfferta(db, stato, messaggi, &frmCalcolo::didascalia, {}, principale);
        if (finestra->carica())
            return finestra;
        delete finestra;
        return nullptr;
    };
    // A quick quote of part files, read by the same reader beside the program.
    const std::unique_ptr<cad::MisuratoreRapido> misuratore = creaMisuratoreParte(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("offertix-parte")));
    finestre.rapido = [&](QWidget* principale, const QStringList& file, const SeguitoRapido& seguito) {
        return AvvioRapido::apri(file.isEmpty() ? AvvioRapido::scegli(principale) : file, db, messaggi,
                                 misuratore.get(), seguito);
    };

    finestre.effettoTariffe = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmEffettoTariffe(db, messaggi, principale);
        // Shown at once, so that it fills before the user's eyes with its progress bar.
        finestra->setAttribute(Qt::WA_DeleteOnClose);
        finestra->show();
        QTimer::singleShot(0, finestra, [finestra] { finestra->carica(); });
        return finestra;
    };

    impostazioneCaratteri.attendi();
    frmMain principale(*apertura, stato, messaggi, finestre);
    // After a confirm that changed the rates, the models they move are one question away.
    parametri.quandoCambiate([&](QWidget*, const std::optional<RigaParametri>&, const RigaParametri&) {
        QTimer::singleShot(0, &principale, [&] {
            if (messaggi.chiedi(QStringLiteral("Le tariffe sono cambiate. Vedere quali preventivi cambiano e di "
                                               "quanto?")))
                principale.apriEffettoTariffe();
        });
    });
    parametri.impostaStoria([&](QWidget* foglio) {
        auto* storia = new frmStoriaTariffe(db, messaggi, foglio);
        storia->setAttribute(Qt::WA_DeleteOnClose);
        if (!storia->carica()) {
            delete storia;
            return;
        }
        storia->show();
    });
    // The register window opens with the size it last had, also in a later session.
    const QString geometriaElenco = QStringLiteral("elenco/geometria");
    principale.impostaGeometriaElenco(QSettings(QStringLiteral("Offertix"), QStringLiteral("Offertix"))
                                          .value(geometriaElenco)
                                          .toByteArray());
    QObject::connect(&principale, &frmMain::uscita, &app, [&principale, geometriaElenco] {
        QSettings(QStringLiteral("Offertix"), QStringLiteral("Offertix"))
            .setValue(geometriaElenco, principale.geometriaElenco());
        QCoreApplication::exit(0);
    });
    // For the installed package's check (packaging/prova-pacchetto.sh) and the start-up
    // benchmark: end right after the main window's first paint, with the register opened or
    // created and its lists filled, so a timed run holds everything a user waits for. Nothing
    // else reads it.
    DopoPrimaPittura dopo(principale);
    if (qEnvironmentVariableIsSet("OFFERTIX_ESCI_DOPO_AVVIO"))
        principale.installEventFilter(&dopo);
    principale.show();
    return app.exec();
}
