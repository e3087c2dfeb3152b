#include "app/rigacomando.h"

#include <QCommandLineParser>

namespace offertix::RigaComando {

namespace {

// QGuiApplication's and QApplication's own options, which they take out of the arguments
// only once they are built; known here, so that "offertix -platform offscreen" is no error.
const char* const OpzioniQtConValore[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger"};
const char* const OpzioniQtSenzaValore[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

} // namespace

QString versione() {
    return QStringLiteral("Offertix " OFFERTIX_VERSIONE);
}

QString uso() {
    return QStringLiteral(
        "Uso: offertix [--archivio PERCORSO]\n"
        "     offertix --version | --help\n"
        "\n"
        "Prepara il preventivo di uno stampo a iniezione: matrice, punzone, lavorazioni, materiali\n"
        "e costi aggiuntivi di ogni modello.\n"
        "\n"
        "Opzioni:\n"
        "  --archivio PERCORSO  apre il database PERCORSO invece di quello abituale (se PERCORSO è\n"
        "                       una cartella, il file Offertix.mdb che contiene); un file che non\n"
        "                       esiste viene creato\n"
        "  --version            mostra la versione ed esce\n"
        "  -h, --help           mostra questo aiuto ed esce\n"
        "\n"
        "Senza --archivio il database è Offertix.mdb accanto al programma, se quella cartella si\n"
        "può scrivere e il programma non è installato nel sistema; altrimenti\n"
        "~/.local/share/Offertix/Offertix.mdb, creato al primo avvio.\n");
}

Richiesta leggi(const QStringList& argomenti) {
    QCommandLineParser parser;
    // "-platform offscreen" as Qt writes its own options; "-h" stays the short help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption archivio(QStringLiteral("archivio"), QString(), QStringLiteral("PERCORSO"));
    const QCommandLineOption versioneOpz(QStringLiteral("version"));
    const QCommandLineOption aiuto(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({archivio, versioneOpz, aiuto});
    for (const char* nome : OpzioniQtConValore) {
        QCommandLineOption qt(QString::fromLatin1(nome), QString(), QStringLiteral("valore"));
        qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }
    for (const char* nome : OpzioniQtSenzaValore) {
        QCommandLineOption qt(QString::fromLatin1(nome));
        qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }

    auto errore = [](const QString& motivo) {
        return Richiesta{Azione::Errore, {}, QStringLiteral("offertix: %1\n\n").arg(motivo) + uso()};
    };
    if (!parser.parse(argomenti)) {
        const QStringList sconosciute = parser.unknownOptionNames();
        if (!sconosciute.isEmpty()) {
            // Shown as it was typed, dashes and all.
            QString scritta = sconosciute.first();
            for (const QString& a : argomenti.mid(1)) {
                const QString nome = a.section(QLatin1Char('='), 0, 0);
                if (nome.startsWith(QLatin1Char('-')) &&
                    nome.mid(nome.startsWith(QLatin1String("--")) ? 2 : 1) == scritta) {
                    scritta = nome;
                    break;
                }
            }
            return errore(QStringLiteral("opzione sconosciuta: %1").arg(scritta));
        }
        if (argomenti.contains(QLatin1String("--archivio")) || argomenti.contains(QLatin1String("-archivio")))
            return errore(QStringLiteral("manca il PERCORSO dopo --archivio"));
        return errore(QStringLiteral("riga di comando non valida (%1)").arg(parser.errorText()));
    }
    if (!parser.positionalArguments().isEmpty())
        return errore(QStringLiteral("argomento inatteso: %1").arg(parser.positionalArguments().first()));
    if (parser.isSet(aiuto))
        return Richiesta{Azione::Aiuto, {}, uso()};
    if (parser.isSet(versioneOpz))
        return Richiesta{Azione::Versione, {}, versione() + QLatin1Char('\n')};
    Richiesta avvia;
    if (parser.isSet(archivio)) {
        avvia.archivio = parser.value(archivio);
        if (avvia.archivio.isEmpty())
            return errore(QStringLiteral("il PERCORSO dopo --archivio è vuoto"));
    }
    return avvia;
}

} // namespace offertix::RigaComando
