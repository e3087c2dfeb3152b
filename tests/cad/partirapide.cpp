/*
 * Builds simple solids in millimetres and writes them as BREP when the path ends so, otherwise as
 * STEP. scriviStampata gets the solid from forma and stops on a null one before any file is
 * written. The STEP unit it sets holds for the whole process, so each STEP write sets it again.
 */
#include "tests/cad/partirapide.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <gp_Ax2.hxx>

namespace offertix::prova {

namespace {

TopoDS_Shape forma(Stampata f) {
    switch (f) {
    case Stampata::Scatola:
        return BRepPrimAPI_MakeBox(100, 200, 50).Shape();
    case Stampata::Cilindro:
        return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, 40, 0), gp_Dir(0, 0, 1)), 20, 100).Shape();
    case Stampata::Flangia: {
        // The 50 mm block sits centred on the plate, from 75 to 125, and starts at its top, z 10;
        // fused, they are one solid 40 high.
        BRepAlgoAPI_Fuse unione(BRepPrimAPI_MakeBox(200, 200, 10).Shape(),
                                BRepPrimAPI_MakeBox(gp_Pnt(75, 75, 10), 50, 50, 30).Shape());
        return unione.Shape();
    }
    case Stampata::Bicono: {
        // Both cones have radius 30 at z 10, so they join without a step. Height, widest radius
        // and volume, about 79,587 mm3, equal those of Tronco.
        BRepAlgoAPI_Fuse unione(BRepPrimAPI_MakeCone(20, 30, 10).Shape(),
                                BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1)), 30, 20, 30).Shape());
        return unione.Shape();
    }
    case Stampata::Tronco:
        return BRepPrimAPI_MakeCone(30, 20, 40).Shape();
    }
    return {};
}

bool finisce(const std::string& s, const char* fine) {
    const std::string f(fine);
    return s.size() >= f.size() && s.compare(s.size() - f.size(), f.size(), f) == 0;
}

} // namespace

bool scriviStampata(Stampata f, Unita unita, const std::string& percorso) {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    const TopoDS_Shape s = forma(f);
    if (s.IsNull())
        return false;
    if (finisce(percorso, ".brep"))
        return BRepTools::Write(s, percorso.c_str());
    STEPControl_Controller::Init();
    Interface_Static::SetCVal("write.step.unit", unita == Unita::Mm ? "MM" : "INCH");
    STEPControl_Writer scrittore;
    return scrittore.Transfer(s, STEPControl_AsIs) == IFSelect_RetDone &&
           scrittore.Write(percorso.c_str()) == IFSelect_RetDone;
}

} // namespace offertix::prova
