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
    # A PartDesign body of two features: its result is the tip's solid.
    doc = FreeCAD.newDocument("Corpo")
    body = doc.addObject("PartDesign::Body", "Body")
    cil = body.newObject("PartDesign::AdditiveCylinder", "Cilindro")
    cil.Radius, cil.Height = 30, 50
    tasca = body.newObject("PartDesign::SubtractiveBox", "Tasca")
    tasca.Length, tasca.Width, tasca.Height = 20, 20, 80
    tasca.Placement.Base = FreeCAD.Vector(-10, -10, -10)
    doc.recompute()
    return body


def scatola_poi_corpo(FreeCAD):
    # A loose 100 x 200 x 100 box made before a 100 mm cube body: the box comes first.
    doc = FreeCAD.newDocument("ScatolaPoiCorpo")
    sciolta = doc.addObject("Part::Box", "Sciolta")
    sciolta.Length, sciolta.Width, sciolta.Height = 100, 200, 100
    _corpo_box(doc, "Cubo", 100, 100, 100)
    doc.recompute()
    return sciolta


def corpo_poi_scatola(FreeCAD):
    # The same two made the other way round: the body comes first.
    doc = FreeCAD.newDocument("CorpoPoiScatola")
    cubo = _corpo_box(doc, "Cubo", 100, 100, 100)
    sciolta = doc.addObject("Part::Box", "Sciolta")  # made after the body
    sciolta.Length, sciolta.Width, sciolta.Height = 100, 200, 100
    doc.recompute()
    return cubo


def _corpo_box(doc, nome, lato_x, lato_y, lato_z):
    body = doc.addObject("PartDesign::Body", nome)
    box = body.newObject("PartDesign::AdditiveBox", nome + "Box")
    box.Length, box.Width, box.Height = lato_x, lato_y, lato_z
    return body


def corpi_tagliati(FreeCAD):
    # Two bodies consumed by a Part Boolean: the block comes first, the Cut is the part.
    doc = FreeCAD.newDocument("CorpiTagliati")
    blocco = _corpo_box(doc, "Blocco", 100, 100, 100)
    utensile = _corpo_box(doc, "Utensile", 50, 50, 200)
    utensile.Placement.Base = FreeCAD.Vector(25, 25, 0)
    cut = doc.addObject("Part::Cut", "Taglio")
    cut.Base, cut.Tool = blocco, utensile
    doc.recompute()
    return cut


def collegamento(FreeCAD):
    # The active document holds a Link to a body of another open document, then a loose
    # cube; FreeCAD links across documents only once both are saved.
    cartella = os.path.dirname(os.environ["OFFERTIX_ATTESI"])
    origine = FreeCAD.newDocument("Origine")
    body = _corpo_box(origine, "Pezzo", 100, 200, 100)
    origine.recompute()
    origine.saveAs(os.path.join(cartella, "origine.FCStd"))
    doc = FreeCAD.newDocument("Assieme")
    doc.saveAs(os.path.join(cartella, "assieme.FCStd"))
    link = doc.addObject("App::Link", "Collegamento")
    link.LinkedObject = body
    link.Placement.Base = FreeCAD.Vector(500, 0, 0)
    # A loose cube made after the Link: the Link, made first, is the part.
    dopo = doc.addObject("Part::Box", "Dopo")
    dopo.Length = dopo.Width = dopo.Height = 10
    doc.recompute()
    FreeCAD.setActiveDocument(doc.Name)
    return body


def grande(FreeCAD):
    # 2,000 unit cubes in one compound: 12,000 faces.
    import Part

    doc = FreeCAD.newDocument("Grande")
    cubi = [Part.makeBox(1, 1, 1, FreeCAD.Vector(2 * i, 0, 0)) for i in range(2000)]
    parte = doc.addObject("Part::Feature", "Grande")
    parte.Shape = Part.makeCompound(cubi)
    doc.recompute()
    return parte


def senza_solido(FreeCAD):
    doc = FreeCAD.newDocument("Piano")
    piano = doc.addObject("Part::Plane", "Piano")
    piano.Length, piano.Width = 50, 50
    doc.recompute()
    return None


def vuota(FreeCAD):
    return None


def nascosto_e_collegamento(FreeCAD):
    # A 10 x 20 x 30 body, hidden, and a visible Link to it scaled 2x: the Link is what shows.
    doc = FreeCAD.newDocument("Nascosto")
    body = _corpo_box(doc, "Pezzo", 10, 20, 30)
    doc.recompute()
    link = doc.addObject("App::Link", "Doppio")
    link.LinkedObject = body
    link.ScaleVector = FreeCAD.Vector(2, 2, 2)
    link.Placement.Base = FreeCAD.Vector(100, 0, 0)
    doc.recompute()
    body.Visibility = False
    return link


def due_visibili(FreeCAD):
    # Two visible bodies and a hidden one made between them: the two are offered.
    doc = FreeCAD.newDocument("DueVisibili")
    _corpo_box(doc, "Stampo", 100, 200, 100)
    nascosto = _corpo_box(doc, "Nascosto", 50, 50, 50)
    punzone = _corpo_box(doc, "Punzone", 10, 10, 10)
    punzone.Placement.Base = FreeCAD.Vector(300, 0, 0)
    doc.recompute()
    nascosto.Visibility = False
    return None


def tutti_nascosti(FreeCAD):
    # Nothing shows: every model is offered.
    doc = FreeCAD.newDocument("TuttiNascosti")
    a = _corpo_box(doc, "Primo", 100, 200, 100)
    b = _corpo_box(doc, "Secondo", 10, 10, 10)
    doc.recompute()
    a.Visibility = b.Visibility = False
    return None


def rovesciato(FreeCAD):
    # A closed 100 x 200 x 100 solid turned inside out, as some importers leave one.
    import Part

    doc = FreeCAD.newDocument("Rovesciato")
    parte = doc.addObject("Part::Feature", "Rovesciato")
    parte.Shape = Part.makeBox(100, 200, 100).reversed()
    doc.recompute()
    return None


def modificata(FreeCAD):
    # A 100 x 200 x 100 box made 200 long once the test asks (see main): what a reading
    # remembers of a body must not outlive the body.
    doc = FreeCAD.newDocument("Modificata")
    box = doc.addObject("Part::Box", "Box")
    box.Length, box.Width, box.Height = 100, 200, 100
    doc.recompute()
    return box


SCENE = {
    "scatola": scatola,
    "taglio": taglio,
    "corpo": corpo,
    "scatola_poi_corpo": scatola_poi_corpo,
    "corpo_poi_scatola": corpo_poi_scatola,
    "corpi_tagliati": corpi_tagliati,
    "collegamento": collegamento,
    "grande": grande,
    "senza_solido": senza_solido,
    "vuota": vuota,
    "nascosto_e_collegamento": nascosto_e_collegamento,
    "due_visibili": due_visibili,
    "tutti_nascosti": tutti_nascosti,
    "rovesciato": rovesciato,
    "modificata": modificata,
}


def main():
    sys.path.insert(0, os.environ["OFFERTIX_PONTE"])
    import FreeCAD
    import offertix_ponte

    modello = SCENE[os.environ["OFFERTIX_SCENA"]](FreeCAD)
    tenuti = []  # what must live as long as the bridge serves
    atteso = {}
    if modello is not None:
        atteso = {"volume": modello.Shape.Volume, "area": modello.Shape.Area}

    def pronto(percorso):
        destinazione = os.environ["OFFERTIX_ATTESI"]
        with open(destinazione + ".tmp", "w") as f:
            json.dump(atteso, f)
        os.replace(destinazione + ".tmp", destinazione)
        if os.environ["OFFERTIX_SCENA"] == "modificata":
            # The file <attesi>.cambia asks for the edit, on FreeCAD's thread as a user's
            # would be; <attesi>.cambiata says it is done.
            from PySide2 import QtCore

            def guarda():
                if not os.path.exists(destinazione + ".cambia"):
                    return
                orologio.stop()
                modello.Length = 200
                modello.Document.recompute()
                open(destinazione + ".cambiata", "w").close()

            orologio = QtCore.QTimer()
            orologio.timeout.connect(guarda)
            orologio.start(20)
            tenuti.append(orologio)

    return offertix_ponte.servi(pronto)


try:
    codice = main()
except BaseException:
    traceback.print_exc()
    codice = 3
sys.stdout.flush()
sys.stderr.flush()
os._exit(codice)
