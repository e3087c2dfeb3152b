# A scene for the end-to-end test of the Offertix bridge, run by freecadcmd:
#   OFFERTIX_PONTE   folder of offertix_ponte.py
#   OFFERTIX_SCENA   which document to build (see SCENE)
#   OFFERTIX_ATTESI  file to write, once the bridge listens, with what FreeCAD itself
#                    measures of the model the bridge should read: {"volume": mm3,
#                    "area": mm2}, or {} when there is no such model
# then serves until SIGTERM. freecadcmd exits 0 even when a script raised, so this script
# ends the process with its own code: 0 after serving, 1 when the bridge did not start,
# 3 when the scene failed.

import json
import os
import sys
import traceback


def scatola(FreeCAD):
    doc = FreeCAD.newDocument("Scatola")
    box = doc.addObject("Part::Box", "Box")
    box.Length, box.Width, box.Height = 100, 200, 100
    doc.recompute()
    return box


def taglio(FreeCAD):
    # The box comes first but the cut consumes it, and the cylinder too.
    doc = FreeCAD.newDocument("Taglio")
    box = doc.addObject("Part::Box", "Box")
    box.Length, box.Width, box.Height = 120, 80, 40
    cil = doc.addObject("Part::Cylinder", "Cilindro")
    cil.Radius, cil.Height = 15, 60
    cil.Placement.Base = FreeCAD.Vector(60, 40, -10)
    cut = doc.addObject("Part::Cut", "Taglio")
    cut.Base, cut.Tool = box, cil
    doc.recompute()
    return cut


def corpo(FreeCAD):
    # A loose box made first; a PartDesign body holding a solid still comes first.
    doc = FreeCAD.newDocument("Corpo")
    sciolta = doc.addObject("Part::Box", "Sciolta")
    sciolta.Length = sciolta.Width = sciolta.Height = 10
    body = doc.addObject("PartDesign::Body", "Body")
    cil = body.newObject("PartDesign::AdditiveCylinder", "Cilindro")
    cil.Radius, cil.Height = 30, 50
    tasca = body.newObject("PartDesign::SubtractiveBox", "Tasca")
    tasca.Length, tasca.Width, tasca.Height = 20, 20, 80
    tasca.Placement.Base = FreeCAD.Vector(-10, -10, -10)
    doc.recompute()
    return body


def senza_solido(FreeCAD):
    doc = FreeCAD.newDocument("Piano")
    piano = doc.addObject("Part::Plane", "Piano")
    piano.Length, piano.Width = 50, 50
    doc.recompute()
    return None


def vuota(FreeCAD):
    return None


SCENE = {"scatola": scatola, "taglio": taglio, "corpo": corpo, "senza_solido": senza_solido, "vuota": vuota}


def main():
    sys.path.insert(0, os.environ["OFFERTIX_PONTE"])
    import FreeCAD
    import offertix_ponte

    modello = SCENE[os.environ["OFFERTIX_SCENA"]](FreeCAD)
    atteso = {}
    if modello is not None:
        atteso = {"volume": modello.Shape.Volume, "area": modello.Shape.Area}

    def pronto(percorso):
        destinazione = os.environ["OFFERTIX_ATTESI"]
        with open(destinazione + ".tmp", "w") as f:
            json.dump(atteso, f)
        os.replace(destinazione + ".tmp", destinazione)

    return offertix_ponte.servi(pronto)


try:
    codice = main()
except BaseException:
    traceback.print_exc()
    codice = 3
sys.stdout.flush()
sys.stderr.flush()
os._exit(codice)
