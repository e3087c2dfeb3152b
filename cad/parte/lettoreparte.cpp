#include "cad/parte/lettoreparte.h"

#include "cad/parte/formeparte.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <OSD.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <Standard_OutOfMemory.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepBasic_ProductDefinitionRelationship.hxx>
#include <StepRepr_ProductDefinitionShape.hxx>
#include <StepRepr_Representation.hxx>
#include <StepRepr_RepresentationItem.hxx>
#include <StepShape_ShapeDefinitionRepresentation.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Solid.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <algorithm>
#include <new>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace offertix::cad {

namespace {

enum class Formato { Step, Iges, Brep, Ignoto };

Formato formato(const std::string& percorso) {
    const auto punto = percorso.find_last_of('.');
    const auto barra = percorso.find_last_of('/');
    if (punto == std::string::npos || (barra != std::string::npos && punto < barra))
        return Formato::Ignoto;
    std::string est = percorso.substr(punto + 1);
    std::transform(est.begin(), est.end(), est.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (est == "step" || est == "stp")
        return Formato::Step;
    if (est == "igs" || est == "iges")
        return Formato::Iges;
    if (est == "brep")
        return Formato::Brep;
    return Formato::Ignoto;
}

// Whether the permission bits let this user read the file. Judged by the bits even for the
// superuser, who could read anything: a file its owner closed is not one to measure.
bool leggibile(const struct stat& st) {
    if (st.st_uid == ::geteuid())
        return (st.st_mode & S_IRUSR) != 0;
    if (st.st_gid == ::getegid())
        return (st.st_mode & S_IRGRP) != 0;
    return (st.st_mode & S_IROTH) != 0;
}

std::optional<std::string> controlla(const std::string& percorso) {
    struct stat st {};
    if (::stat(percorso.c_str(), &st) != 0)
        return std::string("il file non esiste");
    if (S_ISDIR(st.st_mode))
        return std::string("è una cartella, non un file");
    if (!S_ISREG(st.st_mode))
        return std::string("non è un file ordinario");
    if (!leggibile(st) || ::access(percorso.c_str(), R_OK) != 0)
        return std::string("non si hanno i permessi per leggerlo");
    if (st.st_size == 0)
        return std::string("il file è vuoto");
    if (std::uint64_t(st.st_size) > DimensioneMassimaParte)
        return "il file è troppo grande (" + std::to_string(std::uint64_t(st.st_size) >> 20) +
               " MB, al massimo " + std::to_string(DimensioneMassimaParte >> 20) + " MB)";
    if (formato(percorso) == Formato::Ignoto)
        return std::string("formato non riconosciuto (servono STEP, IGES o BREP)");
    return std::nullopt;
}

std::string unitaStep(STEPControl_Reader& lettore) {
    TColStd_SequenceOfAsciiString lunghezze, angoli, solidi;
    lettore.FileUnits(lunghezze, angoli, solidi);
    std::string nome = lunghezze.IsEmpty() ? std::string() : std::string(lunghezze.First().ToCString());
    // Whatever the file wrote, only a plain word goes on.
    std::erase_if(nome, [](unsigned char c) { return !std::isalnum(c) && c != '_' && c != '.'; });
    return nome;
}

// A name as the file wrote it, on one line; empty for none or for the placeholders exporters
// write when they have no name.
std::string nomePulito(const Handle(TCollection_HAsciiString)& testo) {
    if (testo.IsNull())
        return {};
    std::string nome = testo->ToCString();
    std::replace_if(nome.begin(), nome.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, ' ');
    while (!nome.empty() && nome.back() == ' ')
        nome.pop_back();
    nome.erase(0, std::min(nome.find_first_not_of(' '), nome.size()));
    // Open CASCADE names an unnamed product after itself ("Open CASCADE STEP translator 7.6 1").
    if (nome == "NONE" || nome == "none" || nome == "$" || nome.starts_with("Open CASCADE STEP translator"))
        return {};
    return nome;
}

std::string nomeProdotto(const Handle(StepBasic_ProductDefinition)& pd) {
    if (pd.IsNull() || pd->Formation().IsNull() || pd->Formation()->OfProduct().IsNull())
        return {};
    return nomePulito(pd->Formation()->OfProduct()->Name());
}

// The name a STEP file gives the solid: its product's (what CAD trees show), else the solid's
// own. The product is reached as the standard links it: solid, its shape representation, the
// definition of that representation, the product definition, the product.
std::string nomeStep(STEPControl_Reader& lettore, const TopoDS_Shape& solido) {
    try {
        const Handle(XSControl_TransferReader) trasferimento = lettore.WS()->TransferReader();
        if (trasferimento.IsNull())
            return {};
        Handle(Standard_Transient) entita;
        for (const int modo : {1, 3})
            if (entita.IsNull())
                entita = trasferimento->EntityFromShapeResult(solido, modo);
        if (entita.IsNull())
            entita = trasferimento->EntityFromShapeResult(solido.Located(TopLoc_Location()), 3);
        // A component of an assembly comes from its use in the assembly: the part used is the
        // product named.
        if (const auto uso = Handle(StepBasic_ProductDefinitionRelationship)::DownCast(entita); !uso.IsNull())
            return nomeProdotto(uso->RelatedProductDefinition());
        const auto elemento = Handle(StepRepr_RepresentationItem)::DownCast(entita);
        if (elemento.IsNull())
            return {};
        const Interface_Graph& grafo = lettore.WS()->Graph();
        for (Interface_EntityIterator r = grafo.Sharings(elemento); r.More(); r.Next()) {
            const auto rappresentazione = Handle(StepRepr_Representation)::DownCast(r.Value());
            if (rappresentazione.IsNull())
                continue;
            for (Interface_EntityIterator d = grafo.Sharings(rappresentazione); d.More(); d.Next()) {
                const auto definizione = Handle(StepShape_ShapeDefinitionRepresentation)::DownCast(d.Value());
                if (definizione.IsNull())
                    continue;
                const auto forma =
                    Handle(StepRepr_ProductDefinitionShape)::DownCast(definizione->Definition().PropertyDefinition());
                if (forma.IsNull())
                    continue;
                std::string nome = nomeProdotto(forma->Definition().ProductDefinition());
                if (!nome.empty())
                    return nome;
            }
        }
        return nomePulito(elemento->Name());
    } catch (const Standard_Failure&) {
        return {};
    }
}

std::array<double, 6> scatola(const TopoDS_Shape& solido) {
    Bnd_Box b;
    BRepBndLib::AddOptimal(solido, b, Standard_False, Standard_False);
    std::array<double, 6> r{};
    if (!b.IsVoid())
        b.Get(r[0], r[1], r[2], r[3], r[4], r[5]);
    return r;
}

double volumeDi(const TopoDS_Shape& solido) {
    GProp_GProps massa;
    BRepGProp::VolumeProperties(solido, massa);
    return massa.Mass();
}

// The solid's volume, the right way out: a closed solid whose faces point inwards measures
// negative, and is oriented again (for a located solid, on a copy: the file's own stays as it
// was). nullopt, with the reason, when it cannot be.
std::optional<double> volumeOrientato(TopoDS_Shape& solido, std::string& motivo) {
    double v = volumeDi(solido);
    if (!std::isfinite(v)) {
        motivo = "il volume non è misurabile";
        return std::nullopt;
    }
    if (v >= 0)
        return v;
    // Only a closed solid has an inside to turn out: Open CASCADE orients an open one too.
    bool chiuso = true;
    for (TopExp_Explorer g(solido, TopAbs_SHELL); g.More(); g.Next())
        chiuso = chiuso && BRep_Tool::IsClosed(g.Current());
    TopoDS_Solid girato = TopoDS::Solid(solido);
    if (!chiuso || !BRepLib::OrientClosedSolid(girato)) {
        motivo = "è rovesciato e non è chiuso, quindi non si può raddrizzare";
        return std::nullopt;
    }
    v = volumeDi(girato);
    if (!(v >= 0)) {
        motivo = "è rovesciato e non si è potuto raddrizzare";
        return std::nullopt;
    }
    solido = girato;
    return v;
}

// Whether a failure may be the memory limit's: Open CASCADE's STEP and IGES parsers take a
// failed allocation for a bad file. Judged by the most address space this process has held
// (VmPeak) against its limit: a bad file fails long before it nears the limit.
bool vicinoAlLimite() {
    struct rlimit limite {};
    if (::getrlimit(RLIMIT_AS, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
        return false;
    std::FILE* stato = std::fopen("/proc/self/status", "r");
    if (!stato)
        return false;
    char riga[256];
    unsigned long long kb = 0;
    while (std::fgets(riga, sizeof riga, stato)) {
        if (std::strncmp(riga, "VmPeak:", 7) == 0) {
            kb = std::strtoull(riga + 7, nullptr, 10);
            break;
        }
    }
    std::fclose(stato);
    return kb * 1024 >= limite.rlim_cur / 4 * 3;
}

EsitoForme errore(std::string motivo) {
    if (vicinoAlLimite())
        return {std::nullopt, {}, true};
    return {std::nullopt, std::move(motivo)};
}

// The STEP reader of the last reading, kept to the end of the process: taking apart its model
// (every entity of the file, each a handle of its own) costs about as much as measuring a
// solid of a few thousand faces, and offertix-parte answers and exits at once. A further
// reading in the same process replaces it.
std::optional<STEPControl_Reader>& lettoreStep() {
    static std::optional<STEPControl_Reader> lettore;
    return lettore;
}

} // namespace

EsitoForme leggiForme(const std::string& percorso) {
    if (auto errore = controlla(percorso))
        return {std::nullopt, *errore};
    // A damaged entity must end in an error, not a crash; and no statistics on the console.
    OSD::SetSignal(Standard_False);
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));

    FormeLette parte;
    TopoDS_Shape forma;
    std::optional<STEPControl_Reader>& step = lettoreStep();
    step.reset();
    try {
        switch (formato(percorso)) {
        case Formato::Step: {
            step.emplace();
            if (step->ReadFile(percorso.c_str()) != IFSelect_RetDone)
                return errore("non è un file STEP valido, o è incompleto");
            parte.unita = unitaStep(*step);
            step->TransferRoots();
            forma = step->OneShape();
            break;
        }
        case Formato::Iges: {
            IGESControl_Reader lettore;
            if (lettore.ReadFile(percorso.c_str()) != IFSelect_RetDone)
                return errore("non è un file IGES valido, o è incompleto");
            lettore.TransferRoots();
            forma = lettore.OneShape();
            break;
        }
        case Formato::Brep: {
            BRep_Builder costruttore;
            if (!BRepTools::Read(forma, percorso.c_str(), costruttore))
                return errore("non è un file BREP valido, o è incompleto");
            break;
        }
        case Formato::Ignoto:
            return {std::nullopt, "formato non riconosciuto"};
        }
    } catch (const Standard_OutOfMemory&) {
        return {std::nullopt, {}, true};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, {}, true};
    } catch (const Standard_Failure& e) {
        return errore(std::string("il file è danneggiato (") + e.GetMessageString() + ")");
    }

    if (forma.IsNull() || !TopExp_Explorer(forma, TopAbs_SOLID).More())
        return errore("il file non contiene un solido");
    try {
        for (TopExp_Explorer esplora(forma, TopAbs_SOLID); esplora.More(); esplora.Next()) {
            SolidoForma letto;
            letto.forma = esplora.Current();
            if (step)
                letto.nome = nomeStep(*step, letto.forma);
            std::string motivo;
            std::optional<double> volume;
            try {
                volume = volumeOrientato(letto.forma, motivo);
            } catch (const Standard_OutOfMemory&) {
                throw;
            } catch (const Standard_Failure&) {
                volume = 0; // measured as a failed step: no volume, as before
            }
            if (!volume) {
                const std::string quale = "il solido " + std::to_string(parte.solidi.size() + 1) +
                                          (letto.nome.empty() ? std::string() : " (" + letto.nome + ")");
                return {std::nullopt, quale + " " + motivo};
            }
            letto.volumeMm3 = *volume;
            parte.solidi.push_back(std::move(letto));
        }
    } catch (const Standard_OutOfMemory&) {
        return {std::nullopt, {}, true};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, {}, true};
    }
    return {std::move(parte), {}};
}

EsitoParte leggiParte(const std::string& percorso) {
    EsitoForme lette = leggiForme(percorso);
    if (!lette.forme)
        return {std::nullopt, std::move(lette.errore), lette.memoria};
    ParteLetta parte;
    parte.unita = std::move(lette.forme->unita);
    try {
        for (SolidoForma& s : lette.forme->solidi) {
            SolidoLetto letto;
            letto.nome = std::move(s.nome);
            letto.volumeMm3 = s.volumeMm3;
            letto.scatola = scatola(s.forma);
            TopTools_IndexedMapOfShape facce;
            TopExp::MapShapes(s.forma, TopAbs_FACE, facce);
            letto.aree.reserve(size_t(facce.Extent()));
            for (int i = 1; i <= facce.Extent(); ++i) {
                try {
                    GProp_GProps superficie;
                    BRepGProp::SurfaceProperties(TopoDS::Face(facce(i)), superficie);
                    const double a = superficie.Mass();
                    if (std::isfinite(a)) {
                        letto.aree.push_back(a);
                        letto.areaMm2 += a;
                    } else {
                        letto.aree.push_back(std::nullopt);
                    }
                } catch (const Standard_OutOfMemory&) {
                    throw;
                } catch (const Standard_Failure&) {
                    letto.aree.push_back(std::nullopt);
                }
            }
            parte.solidi.push_back(std::move(letto));
        }
    } catch (const Standard_OutOfMemory&) {
        return {std::nullopt, {}, true};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, {}, true};
    }
    return {std::move(parte), {}};
}

} // namespace offertix::cad
