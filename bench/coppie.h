#pragma once
// What the paired benchmarks share: a whole process timed from its start to its reaping with
// the kernel's accounting of its peak memory; and the statistics of a series of pairs (the
// median to quote, the quartiles and the extremes as the spread), printed as table rows.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace offertix::banco {

struct Processo {
    double secondi = 0;
    double piccoMB = 0; // ru_maxrss, in units of 1024 kB
    bool riuscito = false;
};

// Runs the command with its output thrown away, waits for it; its time and peak memory.
inline Processo lanciaProcesso(const QStringList& comando) {
    std::vector<QByteArray> argomenti;
    for (const QString& a : comando)
        argomenti.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argomenti)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
    Processo p;
    const auto inizio = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int avvio = posix_spawn(&pid, argv[0], &azioni, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&azioni);
    if (avvio != 0)
        return p;
    int stato = 0;
    rusage uso{};
    wait4(pid, &stato, 0, &uso);
    p.secondi = std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    p.piccoMB = double(uso.ru_maxrss) / 1024.0;
    p.riuscito = WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
    return p;
}

// The kernel counts in a child's peak memory the launcher's own peak at the moment of the
// child's exec (posix_spawn shares the launcher's memory until then), so a launcher that has
// just built its data starts afresh, small, before it measures anything. Returns only when
// the process is already small; otherwise it is replaced by a new run of the same program.
inline void ripartiLeggero(char** argv, double limiteMB = 16) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return;
    char linea[256];
    long kb = 0;
    while (std::fgets(linea, sizeof linea, f))
        if (std::sscanf(linea, "VmHWM: %ld kB", &kb) == 1)
            break;
    std::fclose(f);
    if (double(kb) / 1024.0 <= limiteMB || std::getenv("OFFERTIX_BENCH_RIPARTITO"))
        return;
    setenv("OFFERTIX_BENCH_RIPARTITO", "1", 1);
    std::fflush(nullptr);
    execv("/proc/self/exe", argv);
}

// A series of values (one per pair): the median and the spread.
struct Serie {
    std::vector<double> v;
    void operator<<(double x) { v.push_back(x); }
    double quantile(double q) const {
        if (v.empty())
            return 0;
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        const double posizione = q * double(s.size() - 1);
        const size_t i = size_t(posizione);
        const double f = posizione - double(i);
        return i + 1 < s.size() ? s[i] * (1 - f) + s[i + 1] * f : s[i];
    }
    double mediana() const { return quantile(0.5); }
    double minimo() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
    double massimo() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
    // "1.12× (IQR 1.08–1.17; 1.01–1.30)"
    QString rapporto() const {
        return QString::asprintf("%.2f× (IQR %.2f–%.2f; %.2f–%.2f)", mediana(), quantile(0.25),
                                 quantile(0.75), minimo(), massimo());
    }
};

// A duration with three significant figures in a unit that fits it.
inline QString durata(double s) {
    const auto cifre = [](double v) { return v >= 100 ? 0 : v >= 10 ? 1 : 2; };
    if (s >= 1)
        return QString::number(s, 'f', cifre(s)) + QStringLiteral(" s");
    if (s >= 1e-3)
        return QString::number(s * 1e3, 'f', cifre(s * 1e3)) + QStringLiteral(" ms");
    return QString::number(s * 1e6, 'f', cifre(s * 1e6)) + QStringLiteral(" µs");
}

inline QString migliaia(long long n) {
    QString t = QString::number(n);
    for (qsizetype i = t.size() - 3; i > 0; i -= 3)
        t.insert(i, QLatin1Char(','));
    return t;
}

// One row of the table; marks *mancato when a target applies and is missed.
inline void riga(const QString& misura, const QString& modelli, const QString& figura,
                 const QString& riferimento, const QString& rapporto, const QString& obiettivo,
                 std::optional<bool> rispettato, bool* mancato) {
    QString esito = QStringLiteral("–");
    if (rispettato) {
        esito = *rispettato ? QStringLiteral("ok") : QStringLiteral("**MISSED**");
        if (!*rispettato && mancato)
            *mancato = true;
    }
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", qPrintable(misura), qPrintable(modelli),
                qPrintable(figura), qPrintable(riferimento), qPrintable(rapporto), qPrintable(obiettivo),
                qPrintable(esito));
    std::fflush(stdout);
}

} // namespace offertix::banco
