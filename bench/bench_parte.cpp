// LeggiSuperficie over a large STEP file, read by offertix-parte through the part-file chain,
// beside a bare Open CASCADE program (this one, in process) that reads the same file and sums
// the same areas, in pairs (OFFERTIX_BENCH_COPPIE, 15 by default, which goes first alternating), the ratio
// the median of the pairs'. The file is OFFERTIX_BENCH_STEP, or else a prism on a polygon of
// OFFERTIX_BENCH_FACCE - 2 sides (1,000 faces by default: Open CASCADE's writer takes minutes
// for a cap of many thousand edges), written on the first run and kept in OFFERTIX_BENCH_DATI
// (or beside this program).

#include "cad/automazionefile.h"
#include "cad/letturecad.h"
#include "core/messaggi.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <OSD.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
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

// Pairs, OFFERTIX_BENCH_COPPIE of them (15 by default), which side goes first alternating.
const int coppie = qMax(1, qEnvironmentVariableIntValue("OFFERTIX_BENCH_COPPIE") > 0
                               ? qEnvironmentVariableIntValue("OFFERTIX_BENCH_COPPIE")
                               : 15);

// A prism 50 mm high on a regular polygon of `lati` sides inscribed in a 100 mm circle.
bool scriviPrisma(int lati, const QString& percorso) {
    BRepBuilderAPI_MakePolygon poligono;
    for (int i = 0; i < lati; ++i) {
        const double a = 2 * M_PI * i / lati;
        poligono.Add(gp_Pnt(100 * std::cos(a), 100 * std::sin(a), 0));
    }
    poligono.Close();
    const TopoDS_Face base = BRepBuilderAPI_MakeFace(poligono.Wire(), true).Face();
    const TopoDS_Shape prisma = BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, 50)).Shape();
    Interface_Static::SetCVal("write.step.unit", "MM");
    STEPControl_Writer scrittore;
    const QString provvisorio = percorso + QStringLiteral(".tmp");
    if (scrittore.Transfer(prisma, STEPControl_AsIs) != IFSelect_RetDone ||
        scrittore.Write(QFile::encodeName(provvisorio).constData()) != IFSelect_RetDone)
        return false;
    return QFile::rename(provvisorio, percorso);
}

// The bare program: read, transfer, first solid, each distinct face's area summed.
std::pair<double, int> letturaNuda(const QString& percorso) {
    STEPControl_Reader lettore;
    if (lettore.ReadFile(QFile::encodeName(percorso).constData()) != IFSelect_RetDone)
        return {-1, 0};
    lettore.TransferRoots();
    TopExp_Explorer solidi(lettore.OneShape(), TopAbs_SOLID);
    if (!solidi.More())
        return {-1, 0};
    TopTools_IndexedMapOfShape facce;
    TopExp::MapShapes(solidi.Current(), TopAbs_FACE, facce);
    double somma = 0;
    for (int i = 1; i <= facce.Extent(); ++i) {
        GProp_GProps p;
        BRepGProp::SurfaceProperties(TopoDS::Face(facce(i)), p);
        somma += p.Mass();
    }
    return {somma, facce.Extent()};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    OSD::SetSignal(Standard_False);
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));

    const int lati = qEnvironmentVariableIntValue("OFFERTIX_BENCH_FACCE") > 2
                         ? qEnvironmentVariableIntValue("OFFERTIX_BENCH_FACCE") - 2
                         : 1000 - 2;
    QString dati = qEnvironmentVariable("OFFERTIX_BENCH_DATI");
    if (dati.isEmpty())
        dati = QCoreApplication::applicationDirPath();
    QDir().mkpath(dati);
    QString file = qEnvironmentVariable("OFFERTIX_BENCH_STEP");
    if (file.isEmpty())
        file = QDir(dati).filePath(QStringLiteral("prisma-%1.step").arg(lati + 2));
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "Scrivo %s (una volta sola)...\n", qPrintable(file));
        if (!scriviPrisma(lati, file)) {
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
                                         const bool primaNuda = letture.size() % 2 == 0;
                                         double nuda = 0;
                                         const auto riferimento = [&] {
                                             stato.PauseTiming();
                                             QElapsedTimer n;
                                             n.start();
                                             const auto [somma, conteggio] = letturaNuda(file);
                                             nuda = double(n.nsecsElapsed()) / 1e9;
                                             sommaNuda = somma;
                                             facce = conteggio;
                                             stato.ResumeTiming();
                                         };
                                         if (primaNuda)
                                             riferimento();
                                         QElapsedTimer t;
                                         t.start();
                                         cad::AutomazioneFile cad(file, lettore);
                                         superficie = LeggiSuperficie(cad, messaggi);
                                         const double s = double(t.nsecsElapsed()) / 1e9;
                                         if (!primaNuda)
                                             riferimento();
                                         benchmark::DoNotOptimize(superficie);
                                         letture.push_back(s);
                                         nude.push_back(nuda);
                                         rapporti.push_back(s / nuda);
                                     }
                                     stato.counters["facce"] = facce;
                                     stato.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
                                     stato.counters["OCCT_s"] = mediana(nude);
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

    if (!messaggi.testi.isEmpty() || sommaNuda <= 0) {
        std::fprintf(stderr, "lettura fallita: %s\n", qPrintable(messaggi.testi.join(u'\n')));
        return 1;
    }
    std::printf("facce: %d, file %s MB\n", facce,
                qPrintable(QString::number(QFileInfo(file).size() / 1e6, 'f', 1)));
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
