// LeggiSuperficie over a large STEP file, read by offertix-parte through the part-file chain,
// beside a bare Open CASCADE program (this one, run again as `bench_parte --nuda FILE`) that
// reads the same file and sums the same areas, in pairs: each reading right after the bare
// one, both timed as whole processes, the ratio the median of the pairs'. The file is
// OFFERTIX_BENCH_STEP, or else a solid of about OFFERTIX_BENCH_FACCE planar faces (100,000
// by default, see Terreno), written on the first run and kept in OFFERTIX_BENCH_DATI (or
// beside this program). OFFERTIX_BENCH_COPPIE_STEP pairs, 3 by default: a reading of
// 100,000 faces takes about a minute.

#include "cad/automazionefile.h"
#include "cad/letturecad.h"
#include "core/messaggi.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <OSD.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <vector>

using namespace offertix;

namespace {

class MessaggiMuti : public Messaggi {
public:
    QStringList testi;
    void avvisa(const QString& testo) override { testi << testo; }
    bool chiedi(const QString&) override { return false; }
};

double mediana(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A closed solid of many small planar faces, all sharing their edges, that Open CASCADE
// reads in linear time: a 200 x 200 mm block whose top is a terrain of n x n cells, each cut
// into two triangles at heights between about 14 and 26 mm, its bottom n x n squares and each
// side n quads: 3 n^2 + 4 n faces. Built edge by edge (no sewing, no Boolean: those take
// minutes at this size) and written as a faceted B-rep, STEP's form for a solid of planar
// faces: each face a loop of shared points, less than half the file and about three quarters
// of the reading time of the same faces with edge curves. The faces are listed so that each
// touches one listed before it: Open CASCADE's shell healing, which every STEP reading runs,
// grows the shell from the start of the list and takes quadratic time over faces that do not.
class Terreno {
public:
    explicit Terreno(int celle) : m_n(celle) {}

    TopoDS_Solid costruisci() {
        const double passo = 200.0 / m_n;
        for (int sopra = 1; sopra >= 0; --sopra)
            for (int j = 0; j <= m_n; ++j)
                for (int i = 0; i <= m_n; ++i) {
                    const double x = i * passo, y = j * passo;
                    const double z = sopra ? 20 + 5 * std::sin(x * 0.05) * std::cos(y * 0.07) +
                                                 0.5 * std::sin(x * 0.9 + y * 0.4)
                                           : 0;
                    m_punti.emplace_back(x, y, z);
                    m_vertici.push_back(BRepBuilderAPI_MakeVertex(m_punti.back()).Vertex());
                }
        m_b.MakeShell(m_guscio);
        const int n = m_n;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                faccia({su(i, j), su(i + 1, j + 1), su(i, j + 1)});
                faccia({su(i, j), su(i + 1, j), su(i + 1, j + 1)});
            }
        for (int k = 0; k < n; ++k)
            faccia({giu(k, 0), giu(k + 1, 0), su(k + 1, 0), su(k, 0)});
        for (int k = 0; k < n; ++k)
            faccia({giu(n, k), giu(n, k + 1), su(n, k + 1), su(n, k)});
        for (int k = n - 1; k >= 0; --k)
            faccia({giu(k + 1, n), giu(k, n), su(k, n), su(k + 1, n)});
        for (int k = n - 1; k >= 0; --k)
            faccia({giu(0, k + 1), giu(0, k), su(0, k), su(0, k + 1)});
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                faccia({giu(i, j), giu(i, j + 1), giu(i + 1, j + 1), giu(i + 1, j)});
        m_guscio.Closed(true);
        TopoDS_Solid solido;
        m_b.MakeSolid(solido);
        m_b.Add(solido, m_guscio);
        return solido;
    }

private:
    int su(int i, int j) const { return j * (m_n + 1) + i; }
    int giu(int i, int j) const { return (m_n + 1) * (m_n + 1) + su(i, j); }

    // The edge from vertex a to vertex c, made once and shared by its two faces.
    TopoDS_Edge spigolo(int a, int c) {
        const bool dritto = a < c;
        const auto chiave = (std::uint64_t(std::min(a, c)) << 32) | std::uint32_t(std::max(a, c));
        auto it = m_spigoli.find(chiave);
        if (it == m_spigoli.end())
            it = m_spigoli
                     .emplace(chiave, BRepBuilderAPI_MakeEdge(m_vertici[size_t(std::min(a, c))],
                                                              m_vertici[size_t(std::max(a, c))])
                                          .Edge())
                     .first;
        return TopoDS::Edge(dritto ? it->second : it->second.Reversed());
    }

    // A planar face on the vertices in order, counter-clockwise seen from outside: its plane's
    // normal (Newell's) points out, so the loop is the face's outer boundary.
    void faccia(std::initializer_list<int> giro) {
        const std::vector<int> v(giro);
        gp_XYZ normale(0, 0, 0);
        TopoDS_Wire filo;
        m_b.MakeWire(filo);
        for (size_t i = 0; i < v.size(); ++i) {
            const int a = v[i], c = v[(i + 1) % v.size()];
            normale += m_punti[size_t(a)].XYZ() ^ m_punti[size_t(c)].XYZ();
            m_b.Add(filo, spigolo(a, c));
        }
        filo.Closed(true);
        TopoDS_Face f;
        m_b.MakeFace(f, new Geom_Plane(gp_Pln(m_punti[size_t(v[0])], gp_Dir(normale))), 1e-7);
        m_b.Add(f, filo);
        m_b.Add(m_guscio, f);
    }

    int m_n;
    std::vector<gp_Pnt> m_punti;
    std::vector<TopoDS_Vertex> m_vertici;
    std::unordered_map<std::uint64_t, TopoDS_Edge> m_spigoli;
    BRep_Builder m_b;
    TopoDS_Shell m_guscio;
};

// The smallest terrain with at least `facce` faces.
int cellePer(int facce) {
    int n = 1;
    while (3 * n * n + 4 * n < facce)
        ++n;
    return n;
}

bool scriviTerreno(int celle, const QString& percorso) {
    const TopoDS_Solid solido = Terreno(celle).costruisci();
    STEPControl_Controller::Init();
    Interface_Static::SetCVal("write.step.unit", "MM");
    STEPControl_Writer scrittore;
    const QString provvisorio = percorso + QStringLiteral(".tmp");
    if (scrittore.Transfer(solido, STEPControl_FacetedBrep) != IFSelect_RetDone ||
        scrittore.Write(QFile::encodeName(provvisorio).constData()) != IFSelect_RetDone)
        return false;
    return QFile::rename(provvisorio, percorso);
}

// The bare program, run as `bench_parte --nuda FILE`: read, transfer, first solid, each
// distinct face's area summed, then "<sum> <faces>" on the standard output and out at once,
// leaving the shapes to the system as offertix-parte does.
int programmaNudo(const char* percorso) {
    OSD::SetSignal(Standard_False);
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    STEPControl_Reader lettore;
    if (lettore.ReadFile(percorso) != IFSelect_RetDone)
        std::_Exit(2);
    lettore.TransferRoots();
    TopExp_Explorer solidi(lettore.OneShape(), TopAbs_SOLID);
    if (!solidi.More())
        std::_Exit(2);
    TopTools_IndexedMapOfShape facce;
    TopExp::MapShapes(solidi.Current(), TopAbs_FACE, facce);
    double somma = 0;
    for (int i = 1; i <= facce.Extent(); ++i) {
        GProp_GProps p;
        BRepGProp::SurfaceProperties(TopoDS::Face(facce(i)), p);
        somma += p.Mass();
    }
    std::printf("%.17g %d\n", somma, facce.Extent());
    std::_Exit(std::fflush(stdout) == 0 ? 0 : 1);
}

struct LetturaNuda {
    double somma = -1;
    int facce = 0;
    double secondi = 0;
};

// One run of the bare program, timed as a whole, as the chain's reading is timed with the
// start and the end of offertix-parte in it.
LetturaNuda letturaNuda(const QString& percorso) {
    LetturaNuda esito;
    QProcess nudo;
    nudo.setStandardInputFile(QProcess::nullDevice());
    nudo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    nudo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--nuda"), percorso});
    if (!nudo.waitForFinished(-1) || nudo.exitStatus() != QProcess::NormalExit || nudo.exitCode() != 0)
        return esito;
    const QByteArray uscita = nudo.readAllStandardOutput();
    esito.secondi = double(t.nsecsElapsed()) / 1e9;
    const QList<QByteArray> parti = uscita.trimmed().split(' ');
    if (parti.size() != 2)
        return esito;
    esito.somma = parti[0].toDouble();
    esito.facce = parti[1].toInt();
    return esito;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--nuda") == 0)
        return programmaNudo(argv[2]);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    OSD::SetSignal(Standard_False);
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));

    const int richieste = qEnvironmentVariableIntValue("OFFERTIX_BENCH_FACCE");
    const int celle = cellePer(richieste > 0 ? richieste : 100000);
    const int coppie = std::max(1, qEnvironmentVariableIntValue("OFFERTIX_BENCH_COPPIE_STEP") > 0
                                       ? qEnvironmentVariableIntValue("OFFERTIX_BENCH_COPPIE_STEP")
                                       : 3);
    QString dati = qEnvironmentVariable("OFFERTIX_BENCH_DATI");
    if (dati.isEmpty())
        dati = QCoreApplication::applicationDirPath();
    QDir().mkpath(dati);
    QString file = qEnvironmentVariable("OFFERTIX_BENCH_STEP");
    if (file.isEmpty())
        file = QDir(dati).filePath(QStringLiteral("terreno-%1.step").arg(3 * celle * celle + 4 * celle));
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "Scrivo %s (una volta sola, qualche minuto)...\n", qPrintable(file));
        if (!scriviTerreno(celle, file)) {
            std::fprintf(stderr, "impossibile scrivere il file\n");
            return 1;
        }
    }
    const QString lettore = QStringLiteral(OFFERTIX_PARTE);

    std::vector<double> rapporti, letture, nude;
    double superficie = 0, sommaNuda = 0;
    int facce = 0;
    MessaggiMuti messaggi;
    benchmark::RegisterBenchmark("ParteSTEP/LeggiSuperficie da file",
                                 [&](benchmark::State& stato) {
                                     for (auto _ : stato) {
                                         stato.PauseTiming();
                                         const LetturaNuda nuda = letturaNuda(file);
                                         sommaNuda = nuda.somma;
                                         facce = nuda.facce;
                                         stato.ResumeTiming();
                                         QElapsedTimer t;
                                         t.start();
                                         cad::AutomazioneFile cad(file, lettore);
                                         superficie = LeggiSuperficie(cad, messaggi);
                                         const double s = double(t.nsecsElapsed()) / 1e9;
                                         benchmark::DoNotOptimize(superficie);
                                         letture.push_back(s);
                                         nude.push_back(nuda.secondi);
                                         rapporti.push_back(s / nuda.secondi);
                                     }
                                     stato.counters["facce"] = facce;
                                     stato.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
                                     stato.counters["OCCT_s"] = mediana(nude);
                                     stato.counters["lettura_s"] = mediana(letture);
                                     stato.counters["rapporto"] = mediana(rapporti);
                                     stato.counters["coppie"] = double(rapporti.size());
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

    if (!messaggi.testi.isEmpty() || sommaNuda <= 0) {
        std::fprintf(stderr, "lettura fallita: %s\n", qPrintable(messaggi.testi.join(u'\n')));
        return 1;
    }
    std::printf("facce: %d, file %s MB\n", facce,
                qPrintable(QString::number(QFileInfo(file).size() / 1e6, 'f', 1)));
    for (size_t i = 0; i < rapporti.size(); ++i)
        std::printf("coppia %zu: offertix-parte %s s, Open CASCADE da solo %s s, rapporto %s\n", i + 1,
                    qPrintable(QString::number(letture[i], 'f', 3)),
                    qPrintable(QString::number(nude[i], 'f', 3)),
                    qPrintable(QString::number(rapporti[i], 'f', 3)));
    std::printf("lettura tramite offertix-parte (mediana di %d): %s s\n", coppie,
                qPrintable(QString::number(mediana(letture), 'f', 3)));
    std::printf("Open CASCADE da solo (mediana di %d): %s s\n", coppie,
                qPrintable(QString::number(mediana(nude), 'f', 3)));
    std::printf("rapporto (mediana delle %d coppie): %s\n", coppie,
                qPrintable(QString::number(mediana(rapporti), 'f', 2)));
    std::printf("superficie letta: %s dm2 (60 %% di %s dm2 secondo Open CASCADE)\n",
                qPrintable(QString::number(superficie, 'f', 6)),
                qPrintable(QString::number(sommaNuda / 1e4, 'f', 6)));
    return 0;
}
