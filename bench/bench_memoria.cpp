// Peak resident memory (VmHWM) of a process that opens a large register and shows frmMain
// with both lists filled, beside a process that shows a bare QWidget of the same size. Each
// figure comes from a child process of its own, so neither inherits the other's heap.

#include "app/frmmain.h"
#include "bench/registrogrande.h"
#include "core/statopreventivo.h"
#include "ui/aspetto.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace offertix;

namespace {

QList<int> misure() {
    QList<int> elenco;
    for (const QByteArray& n : qgetenv("OFFERTIX_BENCH_MODELLI").split(','))
        if (n.toInt() > 0)
            elenco << n.toInt();
    return elenco.isEmpty() ? QList<int>{1000, 10000, 100000} : elenco;
}

// Child: frmMain over the register at `percorso`, shown and painted. Prints the peak in kB and
// the window's size, for the bare window to match.
int figlioRegistro(int argc, char** argv, const char* percorso) {
    QApplication app(argc, argv);
    auto archivio = Archivio::apri(QString::fromLocal8Bit(percorso));
    if (!archivio) {
        std::fprintf(stderr, "%s\n", qPrintable(archivio.errore()));
        return 2;
    }
    StatoPreventivo stato;
    banco::MessaggiMuti messaggi;
    frmMain finestra(**archivio, stato, messaggi);
    banco::mostraDipinta(finestra);
    const int voci = finestra.findChild<QComboBox*>(QStringLiteral("cboCodice"))->count();
    std::printf("%lld %d %d %d\n", static_cast<long long>(banco::piccoMemoriaKB()), finestra.width(),
                finestra.height(), voci);
    return 0;
}

// Child: a bare QWidget of the given size, shown and painted.
int figlioVuoto(int argc, char** argv, int larghezza, int altezza) {
    QApplication app(argc, argv);
    QWidget finestra;
    finestra.resize(larghezza, altezza);
    banco::mostraDipinta(finestra);
    std::printf("%lld %d %d 0\n", static_cast<long long>(banco::piccoMemoriaKB()), finestra.width(),
                finestra.height());
    return 0;
}

struct Figlio {
    qint64 piccoKB = 0;
    int larghezza = 0;
    int altezza = 0;
    int voci = 0;
};

std::optional<Figlio> lancia(const QStringList& argomenti) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--figlio")} + argomenti);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> campi = p.readAllStandardOutput().trimmed().split(' ');
    if (campi.size() != 4)
        return std::nullopt;
    return Figlio{campi[0].toLongLong(), campi[1].toInt(), campi[2].toInt(), campi[3].toInt()};
}

// frmMain's size, taken from the child that showed it; the design's size until then.
QSize dimensione(Aspetto::px(9900), Aspetto::px(6540));

void memoriaRegistro(benchmark::State& s, const QString& percorso, int modelli) {
    Figlio f;
    for (auto _ : s) {
        const auto figlio = lancia({QStringLiteral("registro"), percorso});
        if (!figlio || figlio->voci != modelli) {
            s.SkipWithError("il processo figlio non ha mostrato il registro");
            return;
        }
        f = *figlio;
    }
    dimensione = QSize(f.larghezza, f.altezza);
    s.counters["picco_MB"] = double(f.piccoKB) / 1024.0;
    s.counters["modelli"] = modelli;
}

void memoriaVuota(benchmark::State& s) {
    Figlio f;
    for (auto _ : s) {
        const auto figlio = lancia({QStringLiteral("vuota"), QString::number(dimensione.width()),
                                    QString::number(dimensione.height())});
        if (!figlio) {
            s.SkipWithError("il processo figlio non ha mostrato la finestra");
            return;
        }
        f = *figlio;
    }
    s.counters["picco_MB"] = double(f.piccoKB) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && std::strcmp(argv[1], "--figlio") == 0) {
        if (std::strcmp(argv[2], "registro") == 0 && argc == 4)
            return figlioRegistro(1, argv, argv[3]);
        if (std::strcmp(argv[2], "vuota") == 0 && argc == 5)
            return figlioVuoto(1, argv, std::atoi(argv[3]), std::atoi(argv[4]));
        return 2;
    }

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString cartella = banco::cartellaDati();
    for (int n : misure()) {
        benchmark::RegisterBenchmark(("Memoria/frmMain/" + std::to_string(n)).c_str(), memoriaRegistro,
                                     banco::registro(n, cartella), n)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // After the main window: it takes that window's size.
    benchmark::RegisterBenchmark("Memoria/QWidget", memoriaVuota)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
