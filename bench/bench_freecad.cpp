// LeggiSuperficie over a body of about 100,000 faces, through a headless FreeCAD serving the
// Offertix bridge, beside FreeCAD's own time to sum the areas of the same faces. The first
// run builds the body and keeps it beside this program (corpo-100k.brep).

#include "cad/automazionefreecad.h"
#include "cad/letturecad.h"
#include "core/messaggi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace offertix;

namespace {

class MessaggiMuti : public Messaggi {
public:
    QStringList testi;
    void avvisa(const QString& testo) override { testi << testo; }
    bool chiedi(const QString&) override { return false; }
};

// Numbers for the console: fixed notation with a point, whatever the user's locale.
QByteArray cifra(double v, int decimali) {
    return QByteArray::number(v, 'f', decimali);
}

struct Misure {
    double freecadSecondi = 0;
    double areaMm2 = 0;
    qint64 facce = 0;
    double migliore = -1;
    double superficie = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const QString freecadcmd = QStandardPaths::findExecutable(QStringLiteral("freecadcmd"));
    if (freecadcmd.isEmpty()) {
        std::fprintf(stderr, "freecadcmd non trovato: scripts/offertix.sh installa freecad-python3\n");
        return 1;
    }
    QTemporaryDir casa;
    const QString runtime = casa.filePath(QStringLiteral("run"));
    QDir().mkdir(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    const QString attesi = casa.filePath(QStringLiteral("attesi.json"));

    QProcess freecad;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), casa.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    env.insert(QStringLiteral("OFFERTIX_PONTE"), QStringLiteral(OFFERTIX_PONTE));
    env.insert(QStringLiteral("OFFERTIX_CACHE"),
               QCoreApplication::applicationDirPath() + QStringLiteral("/corpo-100k.brep"));
    env.insert(QStringLiteral("OFFERTIX_ATTESI"), attesi);
    freecad.setProcessEnvironment(env);
    freecad.setProcessChannelMode(QProcess::ForwardedChannels);
    freecad.start(freecadcmd, {QStringLiteral(OFFERTIX_CORPO_PY)});
    // Building the body the first time takes minutes; after that a few seconds.
    while (!QFile::exists(attesi) && freecad.state() != QProcess::NotRunning)
        QThread::msleep(100);
    const auto ferma = [&] {
        if (freecad.state() != QProcess::NotRunning) {
            ::kill(pid_t(freecad.processId()), SIGTERM);
            if (!freecad.waitForFinished(30000)) {
                ::kill(pid_t(freecad.processId()), SIGKILL);
                freecad.waitForFinished(-1);
            }
        }
    };
    if (!QFile::exists(attesi)) {
        std::fprintf(stderr, "FreeCAD non ha avviato il ponte\n");
        ferma();
        return 1;
    }
    QFile f(attesi);
    f.open(QIODevice::ReadOnly);
    const QJsonObject j = QJsonDocument::fromJson(f.readAll()).object();
    Misure m;
    m.freecadSecondi = j.value(QLatin1String("secondi")).toDouble();
    m.areaMm2 = j.value(QLatin1String("area")).toDouble();
    m.facce = j.value(QLatin1String("facce")).toInteger();

    cad::AutomazioneFreeCAD cad(runtime + QStringLiteral("/offertix-freecad"));
    MessaggiMuti messaggi;
    benchmark::RegisterBenchmark("LeggiSuperficie/ponte FreeCAD",
                                 [&](benchmark::State& stato) {
                                     for (auto _ : stato) {
                                         QElapsedTimer t;
                                         t.start();
                                         m.superficie = LeggiSuperficie(cad, messaggi);
                                         const double s = double(t.nsecsElapsed()) / 1e9;
                                         m.migliore = m.migliore < 0 ? s : std::min(m.migliore, s);
                                         benchmark::DoNotOptimize(m.superficie);
                                     }
                                     stato.counters["facce"] = double(m.facce);
                                     stato.counters["FreeCAD_s"] = m.freecadSecondi;
                                     stato.counters["rapporto"] = m.migliore / m.freecadSecondi;
                                 })
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ferma();

    if (!messaggi.testi.isEmpty() || m.migliore < 0) {
        std::fprintf(stderr, "lettura fallita\n");
        return 1;
    }
    std::printf("facce: %lld\n", static_cast<long long>(m.facce));
    std::printf("lettura tramite il ponte (migliore di 3): %s s\n", cifra(m.migliore, 3).constData());
    std::printf("FreeCAD da solo, somma delle stesse aree (migliore di 3): %s s\n",
                cifra(m.freecadSecondi, 3).constData());
    std::printf("rapporto: %s\n", cifra(m.migliore / m.freecadSecondi, 2).constData());
    std::printf("superficie letta: %s dm2 (60 %% di %s dm2 secondo FreeCAD)\n",
                cifra(m.superficie, 6).constData(), cifra(m.areaMm2 / 1e4, 6).constData());
    return 0;
}
