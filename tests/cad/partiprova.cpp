#include "tests/cad/partiprova.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

namespace offertix::prova {

namespace {

TopoDS_Shape scatola() {
    return BRepPrimAPI_MakeBox(100, 200, 100).Shape();
}

TopoDS_Shape cubo() {
    return BRepPrimAPI_MakeBox(10, 10, 10).Shape();
}

TopoDS_Shape forma(Forma f) {
    switch (f) {
    case Forma::Scatola:
    case Forma::Assieme:
        return scatola();
    case Forma::Tasca:
    case Forma::Faccette: {
        const TopoDS_Shape tasca = BRepPrimAPI_MakeBox(gp_Pnt(40, 90, 50), 20, 20, 60).Shape();
        return BRepAlgoAPI_Cut(scatola(), tasca).Shape();
    }
    case Forma::Solidi: {
        BRep_Builder b;
        TopoDS_Compound c;
        b.MakeCompound(c);
        b.Add(c, cubo());
        gp_Trsf via;
        via.SetTranslation(gp_Vec(500, 0, 0));
        b.Add(c, scatola().Moved(TopLoc_Location(via)));
        return c;
    }
    case Forma::Rovesciato:
        return scatola().Reversed();
    case Forma::RovesciatoAperto: {
        BRep_Builder b;
        TopoDS_Shell guscio;
        b.MakeShell(guscio);
        int n = 0;
        for (TopExp_Explorer e(scatola(), TopAbs_FACE); e.More(); e.Next())
            if (++n < 6)
                b.Add(guscio, e.Current().Reversed());
        TopoDS_Solid solido;
        b.MakeSolid(solido);
        b.Add(solido, guscio);
        return solido;
    }
    case Forma::Molti: {
        BRep_Builder b;
        TopoDS_Compound c;
        b.MakeCompound(c);
        for (int i = 0; i < 400; ++i) {
            const double x = 60.0 * i;
            const TopoDS_Shape blocco = BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), 50, 50, 50).Shape();
            const TopoDS_Shape tasca = BRepPrimAPI_MakeBox(gp_Pnt(x + 10, 10, 20), 30, 30, 40).Shape();
            b.Add(c, BRepAlgoAPI_Cut(blocco, tasca).Shape());
        }
        return c;
    }
    case Forma::Superficie: {
        BRep_Builder b;
        TopoDS_Compound c;
        b.MakeCompound(c);
        for (TopExp_Explorer e(scatola(), TopAbs_FACE); e.More(); e.Next())
            b.Add(c, e.Current());
        return c;
    }
    }
    return {};
}

bool finisce(const std::string& s, const char* fine) {
    const std::string f(fine);
    return s.size() >= f.size() && s.compare(s.size() - f.size(), f.size(), f) == 0;
}

bool assieme(const std::string& percorso) {
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    Handle(TDocStd_Document) doc;
    app->NewDocument("MDTV-XCAF", doc);
    Handle(XCAFDoc_ShapeTool) forme = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    const TDF_Label gruppo = forme->NewShape();
    const TDF_Label piccolo = forme->AddShape(cubo(), false);
    const TDF_Label grande = forme->AddShape(scatola(), false);
    TDataStd_Name::Set(piccolo, "Cubo");
    TDataStd_Name::Set(grande, "Scatola");
    gp_Trsf via;
    via.SetTranslation(gp_Vec(300, 0, 0));
    forme->AddComponent(gruppo, piccolo, TopLoc_Location(via));
    forme->AddComponent(gruppo, grande, TopLoc_Location());
    forme->UpdateAssemblies();
    STEPCAFControl_Writer scrittore;
    const bool ok =
        scrittore.Transfer(doc, STEPControl_AsIs) && scrittore.Write(percorso.c_str()) == IFSelect_RetDone;
    app->Close(doc);
    return ok;
}

} // namespace

bool scriviParte(Forma f, Unita unita, const std::string& percorso) {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    STEPControl_Controller::Init();
    IGESControl_Controller::Init();
    const TopoDS_Shape s = forma(f);
    if (finisce(percorso, ".brep"))
        return BRepTools::Write(s, percorso.c_str());
    if (finisce(percorso, ".step") || finisce(percorso, ".stp")) {
        Interface_Static::SetCVal("write.step.unit", unita == Unita::Mm ? "MM" : "INCH");
        if (f == Forma::Assieme)
            return assieme(percorso);
        STEPControl_Writer scrittore;
        const auto modo = f == Forma::Faccette ? STEPControl_FacetedBrep : STEPControl_AsIs;
        return scrittore.Transfer(s, modo) == IFSelect_RetDone &&
               scrittore.Write(percorso.c_str()) == IFSelect_RetDone;
    }
    // Solids as IGES solids (mode 1); the surface model as trimmed surfaces (mode 0).
    IGESControl_Writer scrittore(unita == Unita::Mm ? "MM" : "IN", f == Forma::Superficie ? 0 : 1);
    if (!scrittore.AddShape(s))
        return false;
    scrittore.ComputeModel();
    return scrittore.Write(percorso.c_str());
}

} // namespace offertix::prova
