# A scene for the test of what the bridge reads in FreeCAD's GUI, run by `freecad` (the GUI)
# on a virtual display:
#   OFFERTIX_PONTE   folder of offertix_ponte.py
#   OFFERTIX_ATTESI  file to write once the bridge listens
# Two visible bodies, a 100 x 200 x 100 block and a 10 mm cube, with the cube's face selected
# in the view: the bridge reads the cube. The bridge then serves from FreeCAD's own event
# loop until the process is ended.

import os
import sys
import traceback

try:
    sys.path.insert(0, os.environ["OFFERTIX_PONTE"])
    import FreeCAD
    import FreeCADGui
    import offertix_ponte

    doc = FreeCAD.newDocument("Selezione")

    def corpo(nome, x, y, z):
        body = doc.addObject("PartDesign::Body", nome)
        box = body.newObject("PartDesign::AdditiveBox", nome + "Box")
        box.Length, box.Width, box.Height = x, y, z
        return body

    corpo("Blocco", 100, 200, 100)
    cubo = corpo("Cubo", 10, 10, 10)
    cubo.Placement.Base = FreeCAD.Vector(300, 0, 0)
    doc.recompute()
    FreeCADGui.Selection.clearSelection()
    FreeCADGui.Selection.addSelection(doc.Name, "Cubo", "CuboBox.Face1")
    if offertix_ponte.avvia_in_gui() is None:
        os._exit(1)
    destinazione = os.environ["OFFERTIX_ATTESI"]
    with open(destinazione + ".tmp", "w") as f:
        f.write("{}")
    os.replace(destinazione + ".tmp", destinazione)
except BaseException:
    traceback.print_exc()
    sys.stderr.flush()
    os._exit(3)
