// LeggiSuperficie over a body of about 100,000 faces, through a headless FreeCAD serving the
// Offertix bridge, beside FreeCAD's own time to sum the areas of the same faces, in pairs:
// each reading beside FreeCAD's own sum, which goes first alternating, and the ratio is the median of the
// pairs'. The first run builds the body and keeps it beside this program (corpo-100k.brep).

#include "cad/automazionefreecad.h"
#include "cad/letturecad.h"
#include "core/messaggi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

double mediana(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Readings, each paired with FreeCAD's own sum just before it.
// Pairs, OFFERTIX_BENCH_COPPIE of them (15 by default), which side goes first alternating.
const int coppie = qMax(1, qEnvironmentVariableIntValue("OFFERTIX_BENCH_COPPIE") > 0
                               ? qEnvironmentVariableIntValue("OFFERTIX_BENCH_COPPIE")
                               : 15);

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
    const QString banco = runtime + QStringLiteral("/offertix-banco");
    env.insert(QStringLiteral("OFFERTIX_BANCO"), banco);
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
    QLocalSocket somma;
    somma.connectToServer(banco);
    if (!somma.waitForConnected(10000)) {
        std::fprintf(stderr, "banco di FreeCAD non raggiungibile\n");
        ferma();
        return 1;
    }
    // FreeCAD's own sum of the same areas, once, just before a reading.
    const auto sommaFreeCAD = [&] {
        somma.write("somma\n");
        somma.flush();
        while (!somma.canReadLine() && somma.waitForReadyRead(600000)) {
        }
        return QJsonDocument::fromJson(somma.readLine())
            .object()
            .value(QLatin1String("secondi"))
            .toDouble(-1);
    };
    std::vector<double> rapporti, letture, proprie;
    benchmark::RegisterBenchmark("LeggiSuperficie/ponte FreeCAD",
                                 [&](benchmark::State& stato) {
                                     for (auto _ : stato) {
                                         const bool primaPropria = letture.size() % 2 == 0;
                                         double propria = 0;
                                         const auto riferimento = [&] {
                                             stato.PauseTiming();
                                             propria = sommaFreeCAD();
                                             stato.ResumeTiming();
                                         };
                                         if (primaPropria)
                                             riferimento();
                                         QElapsedTimer t;
                                         t.start();
                                         m.superficie = LeggiSuperficie(cad, messaggi);
                                         const double s = double(t.nsecsElapsed()) / 1e9;
                                         if (!primaPropria)
                                             riferimento();
                                         m.migliore = m.migliore < 0 ? s : std::min(m.migliore, s);
                                         benchmark::DoNotOptimize(m.superficie);
                                         letture.push_back(s);
                                         proprie.push_back(propria);
                                         rapporti.push_back(s / propria);
                                     }
                                     stato.counters["facce"] = double(m.facce);
                                     stato.counters["FreeCAD_s"] = mediana(proprie);
                                     stato.counters["lettura_s"] = mediana(letture);
                                     stato.counters["rapporto"] = mediana(rapporti);
                                     stato.counters["rapporto_min"] =
                                         *std::min_element(rapporti.begin(), rapporti.end());
                                     stato.counters["rapporto_max"] =
                                         *std::max_element(rapporti.begin(), rapporti.end());
                                 })
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(coppie);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ferma();

    if (!messaggi.testi.isEmpty() || m.migliore < 0) {
        std::fprintf(stderr, "lettura fallita\n");
        return 1;
    }
    std::printf("facce: %lld\n", static_cast<long long>(m.facce));
    std::printf("lettura tramite il ponte (mediana di %d): %s s\n", coppie,
                cifra(mediana(letture), 3).constData());
    std::printf("FreeCAD da solo, somma delle stesse aree (mediana di %d): %s s\n", coppie,
                cifra(mediana(proprie), 3).constData());
    std::printf("rapporto (mediana delle %d coppie): %s\n", coppie, cifra(mediana(rapporti), 2).constData());
    std::printf("superficie letta: %s dm2 (60 %% di %s dm2 secondo FreeCAD)\n",
                cifra(m.superficie, 6).constData(), cifra(m.areaMm2 / 1e4, 6).constData());
    return 0;
}
