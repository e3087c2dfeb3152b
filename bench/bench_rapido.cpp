// A quick quote's reading of a moulded part: the whole `offertix-parte --rapido Z auto 0 FILE`
// run through MisuratoreParte (the process, the largest section found, the split and both
// sides measured), beside a bare Open CASCADE program (this one, run again as
// `bench_rapido --nuda FILE PLANE`) that reads the same file, splits its solid at the same
// plane with the same splitter and measures the same quantities, each a whole process, in
// pairs whose order alternates; the ratio is the median of the pairs'. The part is a
// 300 x 240 x 30 mm plate with a grid of pockets with rounded corners (OFFERTIX_BENCH_TASCHE
// per side, 16 by default: 2,310 faces), written as STEP on the first run and kept in
// OFFERTIX_BENCH_DATI (or beside this program).
//   bench_rapido [--coppie N]     prints its row of the table; exits with 1 when a target is missed

#include "bench/coppie.h"
#include "cad/misuratoreparte.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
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
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pln.hxx>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace offertix;

namespace {

constexpr double RapportoMassimo = 1.3;
constexpr double SecondiMassimi = 1.0;

// The plate, pocketed from the top by one Boolean with every pocket's tool: each a box with
// its vertical edges rounded, reaching above the plate, so that each pocket has four walls,
// four rounded corners and a floor, all of them planes and cylinders, as most of a moulded
// part's faces are (rounding the floor's edges too would add four blends a pocket, B-spline
// patches several times heavier to read than the rest of the part together).
TopoDS_Shape piastra(int tasche) {
    const double lx = 300, ly = 240, lz = 30;
    const TopoDS_Shape lastra = BRepPrimAPI_MakeBox(lx, ly, lz).Shape();
    const double px = lx / tasche, py = ly / tasche;
    TopTools_ListOfShape utensili;
    for (int i = 0; i < tasche; ++i)
        for (int j = 0; j < tasche; ++j) {
            const TopoDS_Shape scatola =
                BRepPrimAPI_MakeBox(gp_Pnt(i * px + 4, j * py + 4, 12), px - 8, py - 8, 30).Shape();
            BRepFilletAPI_MakeFillet raccordo(scatola);
            for (TopExp_Explorer e(scatola, TopAbs_EDGE); e.More(); e.Next()) {
                const TopoDS_Edge& spigolo = TopoDS::Edge(e.Current());
                const gp_Pnt p = BRep_Tool::Pnt(TopExp::FirstVertex(spigolo));
                const gp_Pnt q = BRep_Tool::Pnt(TopExp::LastVertex(spigolo));
                if (std::abs(p.X() - q.X()) < 1e-9 && std::abs(p.Y() - q.Y()) < 1e-9)
                    raccordo.Add(3.0, spigolo);
            }
            utensili.Append(raccordo.Shape());
        }
    TopTools_ListOfShape argomenti;
    argomenti.Append(lastra);
    BRepAlgoAPI_Cut taglio;
    taglio.SetArguments(argomenti);
    taglio.SetTools(utensili);
    taglio.Build();
    return taglio.IsDone() ? taglio.Shape() : TopoDS_Shape();
}

bool scriviPiastra(int tasche, const QString& percorso) {
    const TopoDS_Shape forma = piastra(tasche);
    if (forma.IsNull())
        return false;
    STEPControl_Controller::Init();
    Interface_Static::SetCVal("write.step.unit", "MM");
    // Edges by their 3D curves only, as many CAD systems write them: the parametric copy on
    // each face doubles the file and its reading.
    Interface_Static::SetIVal("write.surfacecurve.mode", 0);
    STEPControl_Writer scrittore;
    const QString provvisorio = percorso + QStringLiteral(".tmp");
    if (scrittore.Transfer(forma, STEPControl_AsIs) != IFSelect_RetDone ||
        scrittore.Write(QFile::encodeName(provvisorio).constData()) != IFSelect_RetDone)
        return false;
    return QFile::rename(provvisorio, percorso);
}

// The bare program: read, transfer, first solid, split at the plane across Z, and for each
// side its volume, the area of the faces that come from the part, its exact bounding box;
// printed, and out at once as offertix-parte does.
int programmaNudo(const char* percorso, double piano) {
    OSD::SetSignal(Standard_False);
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    STEPControl_Reader lettore;
    if (lettore.ReadFile(percorso) != IFSelect_RetDone)
        std::_Exit(2);
    lettore.TransferRoots();
    TopExp_Explorer solidi(lettore.OneShape(), TopAbs_SOLID);
    if (!solidi.More())
        std::_Exit(2);
    const TopoDS_Shape solido = solidi.Current();
    Bnd_Box b;
    BRepBndLib::AddOptimal(solido, b, Standard_False, Standard_False);
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    const double r = std::hypot(x1 - x0, y1 - y0, z1 - z0) + 1;
    const TopoDS_Face faccia =
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt((x0 + x1) / 2, (y0 + y1) / 2, piano), gp_Dir(0, 0, 1)), -r, r, -r, r)
            .Face();
    BRepAlgoAPI_Splitter divisore;
    TopTools_ListOfShape argomenti, strumenti;
    argomenti.Append(solido);
    strumenti.Append(faccia);
    divisore.SetArguments(argomenti);
    divisore.SetTools(strumenti);
    divisore.Build();
    if (!divisore.IsDone())
        std::_Exit(2);
    TopTools_MapOfShape proprie;
    TopTools_IndexedMapOfShape originali;
    TopExp::MapShapes(solido, TopAbs_FACE, originali);
    for (int i = 1; i <= originali.Extent(); ++i) {
        const TopTools_ListOfShape& nuove = divisore.Modified(originali(i));
        if (nuove.IsEmpty() && !divisore.IsDeleted(originali(i)))
            proprie.Add(originali(i));
        for (TopTools_ListOfShape::Iterator n(nuove); n.More(); n.Next())
            proprie.Add(n.Value());
    }
    double volume[2] = {0, 0}, area[2] = {0, 0};
    Bnd_Box lato[2];
    for (TopExp_Explorer e(divisore.Shape(), TopAbs_SOLID); e.More(); e.Next()) {
        Bnd_Box pezzo;
        BRepBndLib::AddOptimal(e.Current(), pezzo, Standard_False, Standard_False);
        double a0, b0, c0, a1, b1, c1;
        pezzo.Get(a0, b0, c0, a1, b1, c1);
        const int k = (c0 + c1) / 2 > piano ? 0 : 1;
        GProp_GProps massa;
        BRepGProp::VolumeProperties(e.Current(), massa);
        volume[k] += massa.Mass();
        TopTools_IndexedMapOfShape facce;
        TopExp::MapShapes(e.Current(), TopAbs_FACE, facce);
        for (int i = 1; i <= facce.Extent(); ++i)
            if (proprie.Contains(facce(i))) {
                GProp_GProps p;
                BRepGProp::SurfaceProperties(facce(i), p);
                area[k] += p.Mass();
            }
        lato[k].Add(pezzo);
    }
    for (int k = 0; k < 2; ++k) {
        double a0, b0, c0, a1, b1, c1;
        lato[k].Get(a0, b0, c0, a1, b1, c1);
        std::printf("%.17g %.17g %.17g %.17g %.17g\n", k == 0 ? c1 - piano : piano - c0, volume[k], area[k], a1 - a0,
                    b1 - b0);
    }
    std::printf("%d\n", originali.Extent());
    std::_Exit(std::fflush(stdout) == 0 ? 0 : 1);
}

struct Nuda {
    double secondi = 0;
    QList<QByteArray> righe;
};

Nuda letturaNuda(const QString& percorso, double piano) {
    Nuda esito;
    QProcess nudo;
    nudo.setStandardInputFile(QProcess::nullDevice());
    nudo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    nudo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--nuda"), percorso, QString::number(piano, 'g', 17)});
    if (!nudo.waitForFinished(-1) || nudo.exitStatus() != QProcess::NormalExit || nudo.exitCode() != 0)
        return esito;
    const QByteArray uscita = nudo.readAllStandardOutput();
    esito.secondi = double(t.nsecsElapsed()) / 1e9;
    esito.righe = uscita.trimmed().split('\n');
    return esito;
}

// Whether the bare program's side is the quick quote's, to a part in a million.
bool stessoLato(const QByteArray& riga, const cad::LatoParte& l) {
    const QList<QByteArray> x = riga.split(' ');
    if (x.size() != 5)
        return false;
    const double atteso[5] = {l.altezzaMm, l.volumeMm3, l.areaMm2, l.ingombroMm[0], l.ingombroMm[1]};
    for (int i = 0; i < 5; ++i)
        if (std::abs(x[i].toDouble() - atteso[i]) > 1e-6 * std::max(1.0, std::abs(atteso[i])))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--nuda") == 0)
        return programmaNudo(argv[2], std::atof(argv[3]));
    QCoreApplication app(argc, argv);
    OSD::SetSignal(Standard_False);
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    int coppie = 15;
    const QStringList a = app.arguments();
    for (qsizetype i = 1; i + 1 < a.size(); ++i)
        if (a[i] == QLatin1String("--coppie"))
            coppie = std::max(1, a[i + 1].toInt());
    const int tasche = qEnvironmentVariableIntValue("OFFERTIX_BENCH_TASCHE") > 0
                           ? qEnvironmentVariableIntValue("OFFERTIX_BENCH_TASCHE")
                           : 16;
    QString dati = qEnvironmentVariable("OFFERTIX_BENCH_DATI");
    if (dati.isEmpty())
        dati = QCoreApplication::applicationDirPath();
    QDir().mkpath(dati);
    const QString file = QDir(dati).filePath(QStringLiteral("piastra-%1x%1.step").arg(tasche));
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "Scrivo %s (una volta sola)...\n", qPrintable(file));
        if (!scriviPiastra(tasche, file)) {
            std::fprintf(stderr, "impossibile scrivere il file\n");
            return 1;
        }
    }

    cad::MisuratoreParte misuratore(QStringLiteral(OFFERTIX_PARTE));
    const cad::SceltaRapida scelta; // Z, at the largest section, the largest solid
    std::optional<cad::MisureRapide> misure;
    const auto rapido = [&] {
        QElapsedTimer t;
        t.start();
        const auto m = misuratore.misura(file, scelta);
        const double s = double(t.nsecsElapsed()) / 1e9;
        if (!m.ok()) {
            std::fprintf(stderr, "preventivo rapido non riuscito: %s\n", qPrintable(m.errore()));
            std::exit(1);
        }
        misure = *m;
        return s;
    };
    // One pair not counted: the file into the page cache, the programs into memory.
    rapido();
    const double piano = misure->pianoMm;
    Nuda nuda = letturaNuda(file, piano);
    if (nuda.righe.size() != 3 || !stessoLato(nuda.righe[0], misure->matrice) ||
        !stessoLato(nuda.righe[1], misure->punzone)) {
        std::fprintf(stderr, "il programma nudo non misura le stesse quantità\n");
        return 1;
    }
    const int facce = nuda.righe[2].toInt();
    banco::Serie rapporti, tempi, tempiNudi;
    for (int i = 0; i < coppie; ++i) {
        double s = 0;
        if (i % 2) {
            nuda = letturaNuda(file, piano);
            s = rapido();
        } else {
            s = rapido();
            nuda = letturaNuda(file, piano);
        }
        if (nuda.righe.size() != 3) {
            std::fprintf(stderr, "il programma nudo non è riuscito\n");
            return 1;
        }
        rapporti << s / nuda.secondi;
        tempi << s;
        tempiNudi << nuda.secondi;
    }
    bool mancato = false;
    const bool rispettato = rapporti.mediana() <= RapportoMassimo && tempi.mediana() < SecondiMassimi;
    banco::riga(QStringLiteral("CAD: quick quote of a STEP part (`offertix-parte --rapido`, plane at the largest "
                               "section), median of %1 pairs")
                    .arg(coppie),
                QStringLiteral("%1 faces, %2 MB")
                    .arg(banco::migliaia(facce), QString::number(double(QFileInfo(file).size()) / 1e6, 'f', 1)),
                banco::durata(tempi.mediana()),
                QStringLiteral("bare Open CASCADE reads it, splits it at the same plane and measures both sides: ") +
                    banco::durata(tempiNudi.mediana()),
                rapporti.rapporto(), QStringLiteral("≤ 1.3×, under 1 s"), rispettato, &mancato);
    return mancato ? 1 : 0;
}
