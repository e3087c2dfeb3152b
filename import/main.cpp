// offertix-import: brings the data of an Access file (Jet 3 or Jet 4) written by the program
// Offertix replaces into a new database file of Offertix.
//
//   offertix-import VECCHIO.mdb NUOVO.mdb [--decimale ,|.] [--attesa SECONDI]
//
// VECCHIO.mdb is only ever read; NUOVO.mdb must not exist. In its place a libpq connection
// string ("host=... dbname=...", "service=...") writes to the register of a PostgreSQL server,
// which must hold no model yet; what the reading process hands over then lives beside
// VECCHIO.mdb. --decimale is the decimal
// separator of the machine that wrote the texts holding numbers (by default the user's).
// --attesa is how long the reading may take before the file is taken as damaged (by default
// a minute plus five seconds per megabyte, far more than a sound file needs).
// The report goes to the standard output. Exit status: 0 imported, 1 refused or failed,
// 2 wrong arguments.
//
// The reading runs in a second process, this same program started with --leggi: libmdb can
// crash, or loop for ever, on a damaged file; then only that process ends (or is ended),
// while this one reports it and leaves no file behind. The reading process ends with this one
// however this one ends, and what it read passes through a file beside NUOVO.mdb that only
// the owner may read, removed on every way out (a SIGKILL of this process included: the reading
// process, told of it by the system, removes it).

#include "import/datijet.h"
#include "import/importazione.h"
#include "import/lettorejet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryFile>
#include <QTextStream>

#include <csignal>
#include <cstring>
#include <signal.h>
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

// The file that passes what was read, removed by a signal that ends either process. A fixed
// buffer: a signal handler may only call what is async-signal-safe.
char passaggio[4096];

extern "C" void togliPassaggio(int segnale) {
    if (passaggio[0] != '\0')
        ::unlink(passaggio);
    std::signal(segnale, SIG_DFL);
    std::raise(segnale);
}

void rimuoviAllaFine(const QString& percorso) {
    const QByteArray nome = QFile::encodeName(percorso);
    if (nome.size() >= qsizetype(sizeof passaggio))
        return;
    std::memcpy(passaggio, nome.constData(), size_t(nome.size()) + 1);
    for (int segnale : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        std::signal(segnale, togliPassaggio);
}

// The reading process: reads the file, writes what it read into uscita.
int leggiInProprio(const QString& vecchio, const QString& uscita) {
    rimuoviAllaFine(uscita);
#ifdef Q_OS_LINUX
    // Held back since the fork (see leggiAParte): a parent that died meanwhile is heard now,
    // with the handler in place.
    sigset_t termine;
    sigemptyset(&termine);
    sigaddset(&termine, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &termine, nullptr);
#endif
    QFile f(uscita);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return esci(QStringLiteral("i dati letti non si possono passare: %1\n").arg(f.errorString()), 3);
    // Written as read, a row at a time: a large file is never held whole.
    const auto letto = LettoreJet::leggiIn(vecchio, Importazione::tabelle(), f);
    if (!letto || !f.flush())
        return esci((letto ? f.errorString() : letto.errore()) + QLatin1Char('\n'), 3);
    return 0;
}

// What the reading process passed over, read back a row at a time from its file.
struct Letto {
    std::unique_ptr<QTemporaryFile> file;
    std::unique_ptr<Jet::SorgenteFlusso> sorgente;
};

Esito<Letto> leggiAParte(const QString& vecchio, int attesaSecondi, const QString& nuovo) {
    // Beside the target, not in the shared temporary folder: the data stays where the user
    // put it, readable by the owner only (QTemporaryFile makes it 0600). It lives until the
    // conversion has read it back, and goes with it on every way out.
    const QFileInfo destinazione(nuovo);
    auto file = std::make_unique<QTemporaryFile>(destinazione.absoluteDir().filePath(
        QStringLiteral(".%1.lettura-XXXXXX").arg(destinazione.fileName())));
    QTemporaryFile& uscita = *file;
    if (!uscita.open())
        return Errore{QStringLiteral("accanto a %1 non c'è posto per i dati letti (%2)")
                          .arg(QDir::toNativeSeparators(nuovo), uscita.errorString())};
    uscita.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    rimuoviAllaFine(uscita.fileName());
    QProcess lettore;
    lettore.setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_LINUX
    // Between fork and exec: the reading process gets SIGTERM when this one ends, whatever
    // ends it; if this one is already gone, it stops at once.
    const pid_t genitore = ::getpid();
    lettore.setChildProcessModifier([genitore] {
        // SIGTERM waits until the reading process can remove the file it would leave.
        sigset_t termine;
        sigemptyset(&termine);
        sigaddset(&termine, SIGTERM);
        sigprocmask(SIG_BLOCK, &termine, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != genitore)
            ::_exit(1);
    });
#endif
    lettore.start(QCoreApplication::applicationFilePath(), {OpzioneLettura, vecchio, uscita.fileName()});
    if (!lettore.waitForStarted(-1))
        return Errore{QStringLiteral("la lettura non è partita (%1)").arg(lettore.errorString())};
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
    // 3 is the reading's own refusal, with its reason; anything else is libmdb giving up.
    if (lettore.exitStatus() != QProcess::NormalExit || (lettore.exitCode() != 0 && lettore.exitCode() != 3))
        return Errore{
            QStringLiteral("la lettura del file si è interrotta: il file è danneggiato o di un tipo "
                           "che non si sa leggere")};
    if (lettore.exitCode() == 3) {
        const QStringList righe = messaggi.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return Errore{righe.isEmpty() ? QStringLiteral("la lettura del file non è riuscita") : righe.last()};
    }
    auto sorgente = Jet::SorgenteFlusso::apri(uscita);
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
    // What the reading process hands over lives beside the target; for a server, beside the
    // old file.
    const auto letto =
        leggiAParte(infoVecchio.absoluteFilePath(), attesa,
                    server ? infoVecchio.absoluteFilePath() + QStringLiteral(".offertix") : nuovo);
    if (!letto)
        return fallita(QStringLiteral("%1: %2").arg(nomeVecchio, letto.errore()));
    const Resoconto r = Importazione::importa(*letto->sorgente, nuovo, decimale);
    QTextStream(stdout) << QStringLiteral("%1 (Jet %2) in %3, separatore decimale \"%4\".\n")
                               .arg(nomeVecchio)
                               .arg(letto->sorgente->versione())
                               .arg(QDir::toNativeSeparators(nuovo))
                               .arg(decimale)
                        << r.testo();
    return r.riuscito() ? 0 : 1;
}
