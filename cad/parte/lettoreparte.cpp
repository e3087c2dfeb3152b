#include "cad/parte/lettoreparte.h"

#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <OSD.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <algorithm>
#include <cctype>
#include <cmath>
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

} // namespace

EsitoParte leggiParte(const std::string& percorso) {
    if (auto errore = controlla(percorso))
        return {std::nullopt, *errore};
    // A damaged entity must end in an error, not a crash; and no statistics on the console.
    OSD::SetSignal(Standard_False);
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));

    ParteLetta parte;
    TopoDS_Shape forma;
    try {
        switch (formato(percorso)) {
        case Formato::Step: {
            STEPControl_Reader lettore;
            if (lettore.ReadFile(percorso.c_str()) != IFSelect_RetDone)
                return {std::nullopt, "non è un file STEP valido, o è incompleto"};
            parte.unita = unitaStep(lettore);
            lettore.TransferRoots();
            forma = lettore.OneShape();
            break;
        }
        case Formato::Iges: {
            IGESControl_Reader lettore;
            if (lettore.ReadFile(percorso.c_str()) != IFSelect_RetDone)
                return {std::nullopt, "non è un file IGES valido, o è incompleto"};
            lettore.TransferRoots();
            forma = lettore.OneShape();
            break;
        }
        case Formato::Brep: {
            BRep_Builder costruttore;
            if (!BRepTools::Read(forma, percorso.c_str(), costruttore))
                return {std::nullopt, "non è un file BREP valido, o è incompleto"};
            break;
        }
        case Formato::Ignoto:
            return {std::nullopt, "formato non riconosciuto"};
        }
    } catch (const Standard_Failure& e) {
        return {std::nullopt, std::string("il file è danneggiato (") + e.GetMessageString() + ")"};
    }

    TopExp_Explorer esplora(forma, TopAbs_SOLID);
    if (forma.IsNull() || !esplora.More())
        return {std::nullopt, "il file non contiene un solido"};
    const TopoDS_Shape solido = esplora.Current();
    try {
        GProp_GProps massa;
        BRepGProp::VolumeProperties(solido, massa);
        parte.volumeMm3 = massa.Mass();
    } catch (const Standard_Failure&) {
        parte.volumeMm3 = 0;
    }
    TopTools_IndexedMapOfShape facce;
    TopExp::MapShapes(solido, TopAbs_FACE, facce);
    parte.aree.reserve(size_t(facce.Extent()));
    for (int i = 1; i <= facce.Extent(); ++i) {
        try {
            GProp_GProps superficie;
            BRepGProp::SurfaceProperties(TopoDS::Face(facce(i)), superficie);
            const double a = superficie.Mass();
            parte.aree.push_back(std::isfinite(a) ? std::optional(a) : std::nullopt);
        } catch (const Standard_Failure&) {
            parte.aree.push_back(std::nullopt);
        }
    }
    return {std::move(parte), {}};
}

} // namespace offertix::cad
