// The Access import of a large old archive, as a whole process, beside mdb-export of the same
// six tables from the same file: run in turn, pair by pair, so a drift of the machine's speed
// falls on both. Each figure is the median of the pairs' ratios, with their spread; peak memory
// is the largest resident set of each side (the importer's reading process included).
//
//   bench_importazione [--coppie N] [--modelli N]
//
// The file is built on the first run by the tests' Jet generator and kept in
// $OFFERTIX_BENCH_DATI. Prints Markdown rows; exits with 1 when a target is missed.

#include "bench/coppie.h"
#include "tests/import/archiviogrande.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace offertix;

namespace {

constexpr double RapportoMassimo = 1.5;
constexpr double MemoriaMassimaMiB = 30;

struct Misura {
    double secondi = 0;
    double picco = 0; // MiB
    bool riuscita = true;
};

// Runs the command with its output thrown away; the time from start to reaped, and the peak
// resident set of it and of every process it waited for.
Misura esegui(const QStringList& comando) {
    std::vector<QByteArray> argomenti;
    for (const QString& a : comando)
        argomenti.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : argomenti)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
    Misura m;
    const auto inizio = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &azioni, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&azioni);
        m.riuscita = false;
        return m;
    }
    posix_spawn_file_actions_destroy(&azioni);
    int stato = 0;
    rusage uso{};
    wait4(pid, &stato, 0, &uso);
    m.secondi = std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    m.picco = double(uso.ru_maxrss) / 1024.0;
    m.riuscita = WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
    return m;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString cifre(double v) {
    return QString::number(v, 'f', v < 10 ? 2 : 1);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int coppie = 15;
    int modelli = 10000;
    const QStringList a = app.arguments();
    for (qsizetype i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == QLatin1String("--coppie"))
            coppie = qMax(1, a[i + 1].toInt());
        else if (a[i] == QLatin1String("--modelli"))
            modelli = qMax(1, a[i + 1].toInt());
    }
    const QString mdbExport = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (mdbExport.isEmpty()) {
        std::fprintf(stderr, "manca mdb-export (pacchetto mdbtools)\n");
        return 1;
    }
    QString cartella = qEnvironmentVariable("OFFERTIX_BENCH_DATI");
    if (cartella.isEmpty())
        cartella = QDir::tempPath();
    QDir().mkpath(cartella);
    const QString vecchio = QDir(cartella).filePath(QStringLiteral("importazione-%1.mdb").arg(modelli));
    if (!QFileInfo::exists(vecchio)) {
        std::fprintf(stderr, "Scrivo %s ...\n", qPrintable(vecchio));
        const QString provvisorio = vecchio + QStringLiteral(".nuovo");
        if (!prova::scriviJet(provvisorio, prova::Formato::Jet4, prova::archivioGrande(modelli)) ||
            !QFile::rename(provvisorio, vecchio)) {
            std::fprintf(stderr, "il file di prova non si è potuto scrivere\n");
            return 1;
        }
    }
    // The peak memory of each child counts this launcher's own at the child's start: after
    // writing the file, a new run of this program measures, small.
    banco::ripartiLeggero(argv);
    const QString nuovo = QDir(cartella).filePath(QStringLiteral("importazione-%1.sqlite").arg(modelli));
    const QStringList importa{QStringLiteral(OFFERTIX_IMPORT), vecchio, nuovo, QStringLiteral("--decimale"),
                              QStringLiteral(",")};
    const QStringList tabelle{QStringLiteral("Modello"),   QStringLiteral("Parametri"),
                              QStringLiteral("Costi"),     QStringLiteral("Lavorazioni"),
                              QStringLiteral("Materiali"), QStringLiteral("Totali")};
    auto riferimento = [&] {
        Misura somma;
        for (const QString& t : tabelle) {
            const Misura m = esegui({mdbExport, vecchio, t});
            somma.secondi += m.secondi;
            somma.picco = std::max(somma.picco, m.picco);
            somma.riuscita = somma.riuscita && m.riuscita;
        }
        return somma;
    };
    auto importazione = [&] {
        QFile::remove(nuovo);
        return esegui(importa);
    };
    // One pair not counted: the file into the page cache, the programs into memory.
    importazione();
    riferimento();
    std::vector<double> rapporti, tempi, tempiRif, picchi, picchiRif;
    for (int i = 0; i < coppie; ++i) {
        // Alternate which side goes first, so that neither always finds the cache warmer.
        Misura m, r;
        if (i % 2) {
            r = riferimento();
            m = importazione();
        } else {
            m = importazione();
            r = riferimento();
        }
        if (!m.riuscita || !r.riuscita) {
            std::fprintf(stderr, "%s non è riuscita\n", m.riuscita ? "mdb-export" : "l'importazione");
            return 1;
        }
        rapporti.push_back(m.secondi / r.secondi);
        tempi.push_back(m.secondi);
        tempiRif.push_back(r.secondi);
        picchi.push_back(m.picco);
        picchiRif.push_back(r.picco);
    }
    QFile::remove(nuovo);
    const double rapporto = mediana(rapporti);
    const double picco = *std::max_element(picchi.begin(), picchi.end());
    const double piccoRif = *std::max_element(picchiRif.begin(), picchiRif.end());
    const bool tempoOk = rapporto <= RapportoMassimo;
    const bool memoriaOk = picco <= MemoriaMassimaMiB;
    const QString quanti = QLocale(QLocale::English).toString(modelli);
    std::printf("| Access import (`offertix-import`, Jet 4 file of %s MB), median of %d pairs | %s | %s ms | "
                "`mdb-export` of the same six tables: %s ms | %s× (%s–%s) | ≤ %s× | %s |\n",
                qPrintable(cifre(double(QFileInfo(vecchio).size()) / 1e6)), coppie, qPrintable(quanti),
                qPrintable(cifre(mediana(tempi) * 1000)), qPrintable(cifre(mediana(tempiRif) * 1000)),
                qPrintable(cifre(rapporto)),
                qPrintable(cifre(*std::min_element(rapporti.begin(), rapporti.end()))),
                qPrintable(cifre(*std::max_element(rapporti.begin(), rapporti.end()))),
                qPrintable(cifre(RapportoMassimo)), tempoOk ? "ok" : "**MISSED**");
    std::printf("| Peak resident memory (VmHWM), Access import, reading process included | %s | %s MiB | "
                "`mdb-export`: %s MiB | – | ≤ %s MiB | %s |\n",
                qPrintable(quanti), qPrintable(cifre(picco)), qPrintable(cifre(piccoRif)),
                qPrintable(cifre(MemoriaMassimaMiB)), memoriaOk ? "ok" : "**MISSED**");
    return tempoOk && memoriaOk ? 0 : 1;
}
