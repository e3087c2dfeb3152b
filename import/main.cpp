// offertix-import: brings the data of an Access file (Jet 3 or Jet 4) written by the program
// Offertix replaces into a new database file of Offertix.
//
//   offertix-import VECCHIO.mdb NUOVO.mdb [--decimale ,|.] [--attesa SECONDI]
//
// VECCHIO.mdb is only ever read; NUOVO.mdb must not exist. In its place a libpq connection
// string ("host=... dbname=...", "service=...") writes to the register of a PostgreSQL server,
// which must hold no model yet; the importer's folder is then beside VECCHIO.mdb. --decimale
// is the decimal separator of the machine that wrote the texts holding numbers (by default the
// user's).
// --attesa is how long the reading may take before the file is taken as damaged (by default
// a minute plus five seconds per megabyte, far more than a sound file needs).
// The report goes to the standard output. Exit status: 0 imported, 1 refused or failed,
// 2 wrong arguments.
//
// The reading runs in a second process, this same program started with --leggi: libmdb can
// crash, loop for ever or allocate without end on a damaged file; then only that process ends
// (or is ended, or stopped by its memory limit), while this one reports it and leaves no file
// behind. The reading process ends with this one however this one ends. What it read passes
// through a file with no name in the importer's folder beside NUOVO.mdb (see
// CartellaImportazione), which the system frees when both processes are gone; the new file is
// built in that folder too, and takes its name only when whole. SIGTERM, SIGINT, SIGHUP and
// SIGQUIT remove the folder; what a SIGKILL leaves there the next import of NUOVO.mdb removes.

#include "core/motivosistema.h"
#include "core/sanitizzato.h"
#include "import/cartellaimportazione.h"
#include "import/datijet.h"
#include "import/importazione.h"
#include "import/lettorejet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTextStream>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <signal.h>
#include <sys/resource.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#include <unistd.h>

using namespace offertix;

namespace {

const QString OpzioneLettura = QStringLiteral("--leggi");

// The report goes to the standard output, a wrong use and the reading process's failures to
// the standard error.
int esci(const QString& testo, int stato, FILE* dove = stderr) {
    QTextStream(dove) << testo;
    return stato;
}

// What the reading process may take of the machine's memory: libmdb, led by a damaged file,
// can allocate without end (a long-value chain that loops grows one buffer for ever) until
// the system kills whatever it finds. The largest Access file is 2 GB and the reading holds a
// page and a row at a time, so a sound file stays far below this. RLIMIT_DATA counts the heap
// and private writable mappings, where glib's and libmdb's allocations go, and not the
// libraries' code, so the limit is the same whatever the machine loads.
constexpr rlim_t LimiteMemoria = rlim_t(1) << 30; // 1 GiB
// The reading process's exit status when it runs out of that memory.
constexpr int MemoriaEsaurita = 4;


extern "C" void memoriaEsaurita() {
    static const char testo[] = "memoria esaurita\n";
    [[maybe_unused]] const auto scritti = ::write(STDERR_FILENO, testo, sizeof testo - 1);
    ::_exit(MemoriaEsaurita);
}

// The reading process: reads the file, writes what it read onto the file with no name that
// the importer opened for it (descriptor), whose data goes with the last process holding it.
int leggiInProprio(const QString& vecchio, const QString& descrittore) {
#ifdef Q_OS_LINUX
    // Held back since the fork (see leggiAParte): a parent that died meanwhile ends this one
    // now. Nothing here has a name to remove.
    sigset_t termine;
    sigemptyset(&termine);
    sigaddset(&termine, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &termine, nullptr);
#endif
    std::set_new_handler(memoriaEsaurita);
    bool ok = false;
    const int fd = descrittore.toInt(&ok);
    QFile f;
    if (!ok || fd < 0 || !f.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
        return esci(QStringLiteral("i dati letti non si possono passare: %1\n").arg(motivoFile(f)), 3);
    // Written as read, a row at a time: a large file is never held whole.
    const auto letto = LettoreJet::leggiIn(vecchio, Importazione::tabelle(), f);
    if (!letto || !f.flush())
        return esci((letto ? QStringLiteral("i dati letti non si possono passare: %1").arg(motivoFile(f))
                           : letto.errore()) +
                        QLatin1Char('\n'),
                    3);
    return 0;
}

// What the reading process passed over, read back a row at a time from its file.
struct Letto {
    std::unique_ptr<QFile> file;
    std::unique_ptr<Jet::SorgenteFlusso> sorgente;
};

// The largest resident size a finished child process reached, in bytes.
qint64 piccoDeiFigli() {
    struct rusage uso {};
    if (::getrusage(RUSAGE_CHILDREN, &uso) != 0)
        return 0;
    return qint64(uso.ru_maxrss) * 1024;
}

Esito<Letto> leggiAParte(const QString& vecchio, int attesaSecondi, CartellaImportazione& cartella) {
    // A file with no name in the importer's folder beside the target, not in the shared
    // temporary folder: the data stays where the user put it, readable by the owner only, and
    // nothing is left of it however the two processes end.
    const auto aperto = cartella.fileSenzaNome();
    if (!aperto)
        return Errore{QStringLiteral("accanto a %1 non c'è posto per i dati letti (%2)")
                          .arg(QDir::toNativeSeparators(cartella.percorso()), aperto.errore())};
    const int passaggio = *aperto;
    auto file = std::make_unique<QFile>();
    if (!file->open(passaggio, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(passaggio);
        return Errore{QStringLiteral("i dati letti non si possono ricevere (%1)").arg(motivoFile(*file))};
    }
    QProcess lettore;
    lettore.setProcessChannelMode(QProcess::SeparateChannels);
    // Between fork and exec: the reading process inherits the file (only that descriptor is
    // kept open across exec), gets its memory limit, and gets SIGTERM when this one ends,
    // whatever ends it; if this one is already gone, it stops at once.
    const pid_t genitore = ::getpid();
    lettore.setChildProcessModifier([genitore, passaggio] {
        ::fcntl(passaggio, F_SETFD, 0);
#ifndef OFFERTIX_SANITIZZATO
        // A sanitizer reserves terabytes of shadow memory: there the limit would stop it at once.
        const struct rlimit limite { LimiteMemoria, LimiteMemoria };
        ::setrlimit(RLIMIT_DATA, &limite);
#endif
#ifdef Q_OS_LINUX
        sigset_t termine;
        sigemptyset(&termine);
        sigaddset(&termine, SIGTERM);
        sigprocmask(SIG_BLOCK, &termine, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != genitore)
            ::_exit(1);
#else
        (void)genitore;
#endif
    });
    lettore.start(QCoreApplication::applicationFilePath(),
                  {OpzioneLettura, vecchio, QString::number(passaggio)});
    if (!lettore.waitForStarted(-1))
        return Errore{
            QStringLiteral("la lettura non è partita (%1)").arg(motivoDiSistema(lettore.errorString()))};
    lettore.closeWriteChannel();
    if (!lettore.waitForFinished(attesaSecondi * 1000)) {
        lettore.kill();
        lettore.waitForFinished(-1);
        return Errore{
            QStringLiteral("la lettura del file non è finita in %1 secondi: il file è danneggiato o di "
                           "un tipo che non si sa leggere")
                .arg(attesaSecondi)};
    }
    const QString messaggi = QString::fromUtf8(lettore.readAllStandardError()).trimmed();
    // Out of its memory: its own handler says so, or libmdb's and glib's allocations failed
    // near the limit, whatever the process then did.
    const bool memoria =
        (lettore.exitStatus() == QProcess::NormalExit && lettore.exitCode() == MemoriaEsaurita) ||
        messaggi.contains(QLatin1String("failed to allocate")) ||
        messaggi.contains(QLatin1String("Out of memory")) ||
        piccoDeiFigli() >= qint64(LimiteMemoria) / 10 * 9;
    if (memoria)
        return Errore{QStringLiteral("la lettura del file ha superato il limite di memoria di %1 MiB: il "
                                     "file è danneggiato")
                          .arg(qint64(LimiteMemoria) >> 20)};
    // 3 is the reading's own refusal, with its reason; anything else is libmdb giving up.
    if (lettore.exitStatus() != QProcess::NormalExit || (lettore.exitCode() != 0 && lettore.exitCode() != 3))
        return Errore{
            QStringLiteral("la lettura del file si è interrotta: il file è danneggiato o di un tipo "
                           "che non si sa leggere")};
    if (lettore.exitCode() == 3) {
        const QStringList righe = messaggi.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return Errore{righe.isEmpty() ? QStringLiteral("la lettura del file non è riuscita") : righe.last()};
    }
    auto sorgente = Jet::SorgenteFlusso::apri(*file);
    if (!sorgente)
        return Errore{sorgente.errore()};
    return Letto{std::move(file), std::move(sorgente).valore()};
}

QChar decimaleDellUtente() {
    const QString d = QLocale().decimalPoint();
    return d == QLatin1String(",") ? QLatin1Char(',') : QLatin1Char('.');
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList argomenti = QCoreApplication::arguments().mid(1);
    if (argomenti.size() == 3 && argomenti[0] == OpzioneLettura)
        return leggiInProprio(argomenti[1], argomenti[2]);

    const QString uso =
        QStringLiteral("uso: offertix-import VECCHIO.mdb NUOVO.mdb [--decimale ,|.] [--attesa SECONDI]\n"
                       "     offertix-import --version | --help\n");
    if (argomenti.contains(QLatin1String("--help")) || argomenti.contains(QLatin1String("-h")))
        return esci(uso +
                        QStringLiteral("\nPorta i dati di un file di Microsoft Access del programma che Offertix\n"
                                       "sostituisce in un nuovo database di Offertix (NUOVO.mdb, che non deve\n"
                                       "esistere) o nel registro vuoto di un server PostgreSQL (una stringa di\n"
                                       "collegamento: \"host=... dbname=...\").\n"
                                       "  --decimale ,|.     il separatore decimale dei numeri scritti come testo\n"
                                       "  --attesa SECONDI   quanto può durare la lettura del file\n"),
                    0, stdout);
    if (argomenti.contains(QLatin1String("--version")))
        return esci(QStringLiteral("offertix-import " OFFERTIX_VERSIONE "\n"), 0, stdout);
    QStringList file;
    QChar decimale = decimaleDellUtente();
    int attesa = 0;
    for (qsizetype i = 0; i < argomenti.size(); ++i) {
        const QString& a = argomenti[i];
        QString opzione, valore;
        for (const QString& o : {QStringLiteral("--decimale"), QStringLiteral("--attesa")}) {
            if (a == o && i + 1 < argomenti.size()) {
                opzione = o;
                valore = argomenti[++i];
            } else if (a.startsWith(o + QLatin1Char('='))) {
                opzione = o;
                valore = a.mid(o.size() + 1);
            }
        }
        if (opzione.isEmpty() && a.startsWith(QLatin1String("--")))
            return esci(QStringLiteral("opzione sconosciuta: %1\n").arg(a) + uso, 2);
        if (opzione.isEmpty()) {
            file << a;
        } else if (opzione == QLatin1String("--decimale")) {
            if (valore != QLatin1String(",") && valore != QLatin1String("."))
                return esci(QStringLiteral("--decimale vuole \",\" oppure \".\"\n") + uso, 2);
            decimale = valore.at(0);
        } else {
            bool ok = false;
            attesa = valore.toInt(&ok);
            if (!ok || attesa <= 0)
                return esci(QStringLiteral("--attesa vuole un numero di secondi\n") + uso, 2);
        }
    }
    if (file.size() != 2)
        return esci(uso, 2);
    const QString vecchio = file[0];
    const QString nuovo = file[1];
    const QString nomeVecchio = QDir::toNativeSeparators(vecchio);

    auto fallita = [](const QString& motivo) {
        Resoconto r;
        r.errore = motivo;
        return esci(r.testo(), 1, stdout);
    };
    const QFileInfo infoVecchio(vecchio);
    if (!infoVecchio.isFile())
        return fallita(QStringLiteral("il file %1 non c'è").arg(nomeVecchio));
    if (!Jet::haIntestazione(vecchio))
        return fallita(QStringLiteral("il file %1 non è un database di Microsoft Access").arg(nomeVecchio));
    // NUOVO may name a PostgreSQL server's register instead of a new file.
    const bool server = Importazione::suServer(nuovo);
    if (!server && (QFileInfo(nuovo).exists() || QFileInfo(nuovo).isSymLink()))
        return fallita(QStringLiteral("il file %1 esiste già: l'importazione non lo sovrascrive")
                           .arg(QDir::toNativeSeparators(nuovo)));

    if (attesa == 0)
        attesa = 60 + int(qMin<qint64>(infoVecchio.size() / (1024 * 1024) * 5, 24 * 3600));
    // The importer's folder beside the target holds what the reading process hands over and
    // the new file until it is whole; for a server, beside the old file.
    auto cartella = CartellaImportazione::prepara(
        server ? infoVecchio.absoluteFilePath() + QStringLiteral(".offertix") : nuovo);
    if (!cartella)
        return fallita(cartella.errore());
    const auto letto = leggiAParte(infoVecchio.absoluteFilePath(), attesa, **cartella);
    if (!letto)
        return fallita(QStringLiteral("%1: %2").arg(nomeVecchio, letto.errore()));
    const Resoconto r =
        Importazione::importa(*letto->sorgente, nuovo, decimale, server ? nullptr : cartella->get());
    QTextStream(stdout) << QStringLiteral("%1 (Jet %2) in %3, separatore decimale \"%4\".\n")
                               .arg(nomeVecchio)
                               .arg(letto->sorgente->versione())
                               .arg(QDir::toNativeSeparators(nuovo))
                               .arg(decimale)
                        << r.testo();
    return r.riuscito() ? 0 : 1;
}
