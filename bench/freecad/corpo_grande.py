# The body of the benchmark, served by the Offertix bridge, run by freecadcmd:
#   OFFERTIX_PONTE   folder of offertix_ponte.py
#   OFFERTIX_CACHE   BREP file of the body: read when present, else built and written
#   OFFERTIX_ATTESI  file to write, once the bridge listens: {"facce": n, "area": mm2,
#                    "secondi": FreeCAD's own best time to sum the areas of all faces}
#   OFFERTIX_BANCO   a local socket of the benchmark's own (not the bridge's): each line
#                    received there makes FreeCAD sum the areas itself once more, answered
#                    with {"secondi": s, "area": mm2}, so the two are measured in pairs
# A closed cube of 129 x 129 unit squares per side: 99,846 planar faces, the cheapest kind
# of face to measure, so the bridge's own cost per face shows the most.

import json
import os
import sys
import time
import traceback

LATO = 129


def costruisci(FreeCAD, Part):
    facce = []
    v = FreeCAD.Vector
    for asse in range(3):
        for lato in (0, 1):
            verso = 1 if lato else -1
            for i in range(LATO):
                for j in range(LATO):
                    if asse == 0:
                        base, normale = v(lato * LATO, i, j), v(verso, 0, 0)
                    elif asse == 1:
                        base, normale = v(i, lato * LATO, j), v(0, verso, 0)
                    else:
                        base, normale = v(i, j, lato * LATO), v(0, 0, verso)
                    facce.append(Part.makePlane(1, 1, base, normale))
    return Part.Solid(Part.Shell(facce))


def main():
    sys.path.insert(0, os.environ["OFFERTIX_PONTE"])
    import FreeCAD
    import Part
    import offertix_ponte

    cache = os.environ["OFFERTIX_CACHE"]
    if os.path.exists(cache):
        solido = Part.read(cache)
    else:
        print("Costruisco il corpo (una volta sola, qualche minuto)...", flush=True)
        solido = costruisci(FreeCAD, Part)
        solido.exportBrep(cache + ".tmp")
        os.replace(cache + ".tmp", cache)
    doc = FreeCAD.newDocument("Banco")
    corpo = doc.addObject("Part::Feature", "Corpo")
    corpo.Shape = solido
    doc.recompute()

    # FreeCAD alone: the same faces of the same model, their areas summed in face order.
    migliore = None
    for _ in range(3):
        inizio = time.perf_counter()
        area = 0.0
        for f in corpo.Shape.Faces:
            area += f.Area
        durata = time.perf_counter() - inizio
        migliore = durata if migliore is None else min(migliore, durata)
    atteso = {"facce": len(corpo.Shape.Faces), "area": area, "secondi": migliore}

    from PySide2 import QtNetwork

    def somma():
        inizio = time.perf_counter()
        area = 0.0
        for f in corpo.Shape.Faces:
            area += f.Area
        return {"secondi": time.perf_counter() - inizio, "area": area}

    banco = QtNetwork.QLocalServer()
    QtNetwork.QLocalServer.removeServer(os.environ["OFFERTIX_BANCO"])
    clienti = []

    def nuovo():
        presa = banco.nextPendingConnection()
        clienti.append(presa)

        def leggi():
            while presa.canReadLine():
                presa.readLine()
                presa.write((json.dumps(somma()) + "\n").encode())
                presa.flush()

        presa.readyRead.connect(leggi)

    banco.newConnection.connect(nuovo)

    def pronto(percorso):
        if not banco.listen(os.environ["OFFERTIX_BANCO"]):
            raise RuntimeError("banco: " + banco.errorString())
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
