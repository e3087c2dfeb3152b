// offertix-trasferisci: copies a register between an SQLite file and a PostgreSQL server, either
// way (or between two files, or two servers).
//
//   offertix-trasferisci DA A
//
// DA and A are each a database file or a libpq connection string ("host=... dbname=...",
// "service=...", "postgresql://..."): an argument holding '=' or beginning with postgres:// or
// postgresql:// is a connection string. DA must exist and is only read; A is created with its
// tables when it is a file that does not exist. Everything reaches A in one transaction, or
// nothing does; A must not hold any model yet. The rows copied per table go to the standard
// output; while it copies, a standard output that is a terminal also shows the table and the
// rows copied so far, on one line that the summary then replaces. Exit status: 0 copied,
// 1 refused or failed, 2 wrong arguments.

#include "store/archivio.h"
#include "store/collegamento.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace offertix;

namespace {

bool eServer(const QString& argomento) {
    return argomento.contains(QLatin1Char('=')) || argomento.startsWith(QLatin1String("postgres://")) ||
           argomento.startsWith(QLatin1String("postgresql://"));
}

Esito<std::unique_ptr<Archivio>> apri(const QString& argomento, bool sorgente) {
    if (eServer(argomento)) {
        const auto c = Collegamento::leggi(argomento);
        if (!c)
            return Errore{c.errore()};
        auto a = Archivio::apriServer(c->stringa, c->nome);
        if (!a)
            return Errore{QStringLiteral("%1: %2").arg(c->nome, a.errore())};
        return a;
    }
    if (sorgente && !QFileInfo(argomento).isFile())
        return Errore{QStringLiteral("%1: il file non esiste").arg(argomento)};
    auto a = Archivio::apri(argomento);
    if (!a)
        return Errore{QStringLiteral("%1: %2").arg(argomento, a.errore())};
    return a;
}

bool uscitaSuTerminale() {
#ifdef Q_OS_WIN
    return ::_isatty(::_fileno(stdout)) != 0;
#else
    return ::isatty(STDOUT_FILENO) == 1;
#endif
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream uscita(stdout);
    QTextStream errori(stderr);
    const QStringList argomenti = QCoreApplication::arguments();
    const char* const uso = "uso: offertix-trasferisci DA A\n"
                            "     offertix-trasferisci --version | --help\n"
                            "  DA, A: un file di Offertix o una stringa di collegamento a PostgreSQL "
                            "(\"host=... dbname=... user=...\", \"service=...\")\n";
    if (argomenti.size() == 2 && (argomenti[1] == QLatin1String("--help") || argomenti[1] == QLatin1String("-h"))) {
        uscita << uso;
        return 0;
    }
    if (argomenti.size() == 2 && argomenti[1] == QLatin1String("--version")) {
        uscita << "offertix-trasferisci " OFFERTIX_VERSIONE "\n";
        return 0;
    }
    if (argomenti.size() != 3) {
        errori << uso;
        return 2;
    }
    auto da = apri(argomenti.at(1), true);
    if (!da) {
        errori << "Impossibile leggere il registro di partenza " << da.errore() << "\n";
        return 1;
    }
    auto a = apri(argomenti.at(2), false);
    if (!a) {
        errori << "Impossibile aprire il registro di arrivo " << a.errore() << "\n";
        return 1;
    }
    // A copy of many models takes minutes: on a terminal one line shows where it is. Scripts
    // and pipes read the summary alone, as they always did.
    const bool terminale = uscitaSuTerminale();
    QString mostrata;
    const auto avanzamento = [&](const QString& tabella, qint64 righe) {
        // Told every 1000 rows: a line a few times a second at most, no need to thin it out.
        mostrata = tabella;
        uscita << "\r\x1b[KCopia in corso, tabella " << tabella << ": " << righe
               << (righe == 1 ? " riga" : " righe") << Qt::flush;
    };
    const auto copiate = terminale ? (*da)->trasferisciIn(**a, avanzamento) : (*da)->trasferisciIn(**a);
    if (!mostrata.isEmpty())
        uscita << "\r\x1b[K" << Qt::flush; // the summary or the error takes the line
    if (!copiate) {
        errori << "Trasferimento non eseguito, nel registro di arrivo non è stato scritto nulla: "
               << copiate.errore() << "\n";
        return 1;
    }
    for (const auto& [tabella, righe] : *copiate)
        uscita << tabella << ": " << righe << (righe == 1 ? " riga" : " righe") << "\n";
    uscita << "Trasferimento concluso: da " << (*da)->percorso() << " a " << (*a)->percorso() << ".\n";
    return 0;
}
