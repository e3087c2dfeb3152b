# Offertix bridge: serves the CAD measurement chain of Offertix from inside FreeCAD.
#
# A local socket in the user's runtime folder, open to its owner only. Each connection
# speaks one JSON object per line: a request {"id": n, "op": "...", ...} gets exactly one
# answer {"id": n, "ok": true, "oggetto": h} (an object), {"id": n, "ok": true, "valore": x}
# (a number) or {"id": n, "ok": false, "errore": "..."}. Requests are served in the order
# they come, so a client may send many before reading. Every object obtained is a handle
# that belongs to its connection; "rilascia" lets go of one, and closing the connection
# lets go of all of them. "aree" takes, measures and lets go of a run of faces in one
# request, each face still answered on its own: its area, or the step that failed.
# "solidi" lists the solids of the document the user means (see candidati), each with its
# name, volume (m3), area (m2) and bounding box (mm), or the reason it cannot be measured;
# "solido" gives the model of one of them (from 1), or of all of them together (0).
#
# A line longer than 64 KiB closes its connection; a client that leaves a few MiB of
# answers unread is not read until it takes them; serving yields to FreeCAD's event loop
# every few milliseconds.
#
# Runs on FreeCAD's main thread (its documents are not thread-safe): in the GUI FreeCAD's
# own event loop drives the server; headless (freecadcmd) servi() runs a QCoreApplication.
# FreeCAD works in millimetres; volumes are answered in m3 and areas in m2.
#
# It only reads: it never opens, changes or saves a document, and runs no code it is sent.

import json
import math
import os
import socket
import stat
import struct
import time

from PySide2 import QtCore, QtNetwork

NOME_SOCKET = "offertix-freecad"
RIGA_MASSIMA = 64 * 1024  # a longer request is not one of ours: the connection is closed
BLOCCO_LETTURA = 256 * 1024  # taken from the socket at a time, and the most Qt holds unread
USCITA_MASSIMA = 4 * 1024 * 1024  # answers the client has not taken yet: reading stops beyond
TURNO = 0.004  # seconds of serving per turn of FreeCAD's event loop
AREE_MASSIME = 256  # faces in one "aree" request
# Reads one JSON value from a string; several times faster per line than json.loads.
_analizza = json.JSONDecoder().scan_once


def _privata(cartella):
    """True when the folder is a real directory (no link) of this user that nobody else
    may enter."""
    try:
        st = os.lstat(cartella)
    except OSError:
        return False
    return stat.S_ISDIR(st.st_mode) and st.st_uid == os.geteuid() and (st.st_mode & 0o077) == 0


def cartella_socket():
    """The folder of the socket: $XDG_RUNTIME_DIR when it is private to the user, else a
    private folder offertix-<uid> in $TMPDIR (or /tmp), made when missing. None when
    neither is safe. The Offertix client applies the same rule."""
    xdg = os.environ.get("XDG_RUNTIME_DIR", "")
    if os.path.isabs(xdg):
        xdg = os.path.normpath(xdg)
        if _privata(xdg):
            return xdg
    tmp = os.environ.get("TMPDIR", "")
    if not os.path.isabs(tmp):
        tmp = "/tmp"
    cartella = os.path.join(os.path.normpath(tmp), "offertix-%d" % os.geteuid())
    try:
        os.mkdir(cartella, 0o700)
    except FileExistsError:
        pass
    except OSError:
        return None
    return cartella if _privata(cartella) else None


def percorso_socket():
    cartella = cartella_socket()
    return None if cartella is None else os.path.join(cartella, NOME_SOCKET)


# --- The mapping of FreeCAD's document onto the chain -----------------------------------


def _forma(oggetto):
    """The shape FreeCAD shows for the object: a Link gives its target's, placed where the
    Link puts it. None when it has none."""
    # A Part feature (a body among them) shows its own Shape, placed by its own placement.
    # Part.getShape gives that shape again under a location of its own, whose every face then
    # takes about 4% longer to measure.
    try:
        if oggetto.isDerivedFrom("Part::Feature"):
            forma = oggetto.Shape
            if not forma.isNull():
                return forma
    except Exception:
        pass
    try:
        import Part

        forma = Part.getShape(oggetto)
    except Exception:
        try:
            forma = oggetto.Shape
        except Exception:
            return None
    return None if forma.isNull() else forma


def _ha_solido(oggetto):
    forma = _forma(oggetto)
    try:
        return forma is not None and len(forma.Solids) > 0
    except Exception:
        return False


# Link properties that place or attach an object without consuming its shape.
_LEGAMI_NON_CONSUMANO = {"Group", "Support", "AttachmentSupport", "ExpressionEngine"}


def _riferisce(valore, oggetto):
    if valore is oggetto:
        return True
    if isinstance(valore, (list, tuple)):
        return any(_riferisce(v, oggetto) for v in valore)
    return False


def _consumato(oggetto):
    """True when another solid feature takes this one's shape as its input (a Cut of two
    boxes or of two bodies consumes both)."""
    for altro in oggetto.InList:
        if altro is oggetto or not altro.isDerivedFrom("Part::Feature") or not _ha_solido(altro):
            continue
        for nome in altro.PropertiesList:
            if nome in _LEGAMI_NON_CONSUMANO:
                continue
            try:
                if not altro.getTypeIdOfProperty(nome).startswith("App::PropertyLink"):
                    continue
                if _riferisce(getattr(altro, nome), oggetto):
                    return True
            except Exception:
                continue
    return False


def _risultato(oggetto):
    """A result the user sees as a part: a body, a Part feature (Booleans included) or a
    Link; the features inside a body are steps of that body."""
    if oggetto.isDerivedFrom("PartDesign::Body"):
        return True
    if oggetto.isDerivedFrom("Part::Feature"):
        return not oggetto.TypeId.startswith("PartDesign::")
    return oggetto.isDerivedFrom("App::Link")


def modelli(documento):
    """The document's models in creation order: the results holding a solid that no other
    feature consumes, whatever their kind (body, Part feature, Boolean, Link). A loose box
    made before a body comes first; a body cut by a Boolean gives way to the Boolean."""
    return [o for o in documento.Objects if _risultato(o) and _ha_solido(o) and not _consumato(o)]


def _visibile(oggetto):
    try:
        return bool(oggetto.Visibility)
    except Exception:
        return True


def _selezionati(documento):
    """The objects holding a solid that the user has selected in FreeCAD's tree or view, as
    the top-level objects they belong to (a Link as the Link). Empty headless, where FreeCAD
    has no selection."""
    try:
        import FreeCADGui

        selezione = FreeCADGui.Selection.getSelectionEx(documento.Name, 0)
    except Exception:
        return []
    scelti = []
    for voce in selezione:
        oggetto = voce.Object
        if oggetto is None or any(oggetto is o for o in scelti):
            continue
        if not _ha_solido(oggetto):
            # A feature inside a body stands for the body that shows it.
            try:
                gruppo = oggetto.getParentGeoFeatureGroup()
            except Exception:
                gruppo = None
            if gruppo is None or not _ha_solido(gruppo) or any(gruppo is o for o in scelti):
                continue
            oggetto = gruppo
        scelti.append(oggetto)
    return scelti


def candidati(documento):
    """What the user means by the part: the objects selected in FreeCAD, else the visible
    models, else (none shows) every model; hidden ones never before a visible one."""
    scelti = _selezionati(documento)
    if scelti:
        return scelti
    elenco = modelli(documento)
    visibili = [o for o in elenco if _visibile(o)]
    return visibili or elenco


# The last bodies measured, each beside its volume in mm3, most recent first. A body's volume
# costs about as much as summing the areas of all its faces (1.3 s for 100,000 faces), and the
# body's sign is needed by every reading, a surface too; the volume then surface of one part,
# or a part read again, find it here. Each shape is held, not only its identity, so that a
# shape freed by a recompute can never lend its address to another; two at most stay alive.
_VOLUMI_NOTI = 2
_volumi_noti = []


def _volume_di(forma):
    """The shape's volume in mm3, measured once while the shape stays the same (the same
    geometry, placement and orientation: a recompute or a move makes another shape)."""
    for k, (nota, volume) in enumerate(_volumi_noti):
        if nota.isEqual(forma):
            if k:
                _volumi_noti.insert(0, _volumi_noti.pop(k))
            return volume
    volume = forma.Volume
    _volumi_noti.insert(0, (forma, volume))
    del _volumi_noti[_VOLUMI_NOTI:]
    return volume


def _orientato(solido):
    """The solid the right way out: a closed solid whose faces point inwards measures a
    negative volume and is turned over. Raises Guasto when it cannot be."""
    if solido.Volume >= 0:
        return solido
    if not solido.isClosed():
        raise Guasto("è rovesciato e non è chiuso, quindi non si può raddrizzare")
    girato = solido.reversed()
    if not girato.Volume >= 0:
        raise Guasto("è rovesciato e non si è potuto raddrizzare")
    return girato


def solidi(documento):
    """The solids the user may mean, one entry each: (name, the solid or None, reason)."""
    voci = []
    for oggetto in candidati(documento):
        forma = _forma(oggetto)
        if forma is None:
            continue
        elenco = forma.Solids
        for k, solido in enumerate(elenco):
            nome = oggetto.Label if len(elenco) == 1 else "%s (%d)" % (oggetto.Label, k + 1)
            try:
                voci.append((nome, _orientato(solido), None))
            except Guasto as e:
                voci.append((nome, None, str(e)))
    return voci


# --- One connection ---------------------------------------------------------------------


class Guasto(Exception):
    """A step that cannot be served; its text goes back in the answer."""


class Connessione(QtCore.QObject):
    """One client: its handles and its half-read line."""

    def __init__(self, presa, parent):
        super().__init__(parent)
        self._presa = presa
        self._oggetti = {}  # handle -> (kind, object)
        self._facce_di = {}  # body handle -> its faces, listed once
        self._prossimo = 1
        self._entrata = b""  # read, not yet served
        self._inizio = 0  # where the next request begins in it
        self._programmata = False
        self._chiusa_gia = False
        self._operazioni = {
            "collega": self._collega,
            "documentoAttivo": self._documento_attivo,
            "modelli": self._modelli,
            "corpo": self._corpo,
            "volume": self._volume,
            "facce": self._facce,
            "conta": self._conta,
            "faccia": self._faccia,
            "area": self._area,
            "aree": self._aree,
            "solidi": self._solidi,
            "solido": self._solido,
            "rilascia": self._rilascia,
        }
        # Qt stops taking from the socket once this much waits unread: a client that sends
        # faster than it is served is held back by the system, not by FreeCAD's memory.
        presa.setReadBufferSize(BLOCCO_LETTURA)
        presa.readyRead.connect(self._programma)
        presa.bytesWritten.connect(self._programma)
        presa.disconnected.connect(self._chiusa)

    def _chiusa(self):
        if self._chiusa_gia:
            return
        self._chiusa_gia = True
        self._oggetti.clear()
        self._facce_di.clear()
        self._entrata = b""
        try:
            self._presa.deleteLater()
            self.deleteLater()
        except RuntimeError:
            pass  # FreeCAD is closing and Qt has already deleted them

    def _programma(self, *_):
        if not self._programmata and not self._chiusa_gia:
            self._programmata = True
            QtCore.QTimer.singleShot(0, self._lavora)

    def _lavora(self):
        """Serves whole requests for one short turn of FreeCAD's event loop, then yields, so
        FreeCAD's own window stays responsive during any reading. Stops while the answers
        not yet taken by the client pass USCITA_MASSIMA; bytesWritten resumes it."""
        self._programmata = False
        if self._chiusa_gia:
            return
        presa = self._presa
        inizio_turno = time.monotonic()
        risposte = []
        in_uscita = presa.bytesToWrite()
        while True:
            if in_uscita > USCITA_MASSIMA:
                break  # bytesWritten calls again once the client reads
            fine = self._entrata.find(b"\n", self._inizio)
            if fine < 0:
                if len(self._entrata) - self._inizio > RIGA_MASSIMA:
                    presa.abort()  # a line that never ends is not one of ours
                    return
                dati = bytes(presa.read(BLOCCO_LETTURA))
                if not dati:
                    break  # readyRead calls again
                self._entrata = self._entrata[self._inizio :] + dati
                self._inizio = 0
                continue
            if fine - self._inizio > RIGA_MASSIMA:
                presa.abort()  # too long even when whole
                return
            riga = self._entrata[self._inizio : fine]
            self._inizio = fine + 1
            risposta = self._servi(riga.decode("utf-8", "replace"))
            risposte.append(risposta)
            in_uscita += len(risposta)
            if time.monotonic() - inizio_turno > TURNO:
                self._programma()
                break
        if risposte:
            presa.write(b"".join(risposte))
            presa.flush()

    def _servi(self, riga):
        ident = None
        try:
            riga = riga.strip()
            try:
                richiesta, fine = _analizza(riga, 0)  # the C scanner: one JSON value, no more
            except Exception:
                raise Guasto("richiesta non valida")
            if fine != len(riga) or type(richiesta) is not dict:
                raise Guasto("richiesta non valida")
            ident = richiesta.get("id")
            if type(ident) is not int:
                ident = None
                raise Guasto("richiesta senza id")
            operazione = self._operazioni.get(richiesta.get("op"))
            if operazione is None:
                raise Guasto("operazione sconosciuta")
            tipo, valore = operazione(richiesta)
            if tipo == "oggetto":
                return b'{"id":%d,"ok":true,"oggetto":%d}\n' % (ident, valore)
            if tipo == "numero":
                if not math.isfinite(valore):
                    raise Guasto("valore non finito")
                return b'{"id":%d,"ok":true,"valore":%r}\n' % (ident, valore)
            if tipo == "elenco":
                return b'{"id":%d,"ok":true,"aree":[%s]}\n' % (ident, valore)
            if tipo == "json":
                return b'{"id":%d,"ok":true,%s}\n' % (ident, valore)
            if tipo == "intero":
                return b'{"id":%d,"ok":true,"valore":%d}\n' % (ident, valore)
            return b'{"id":%d,"ok":true}\n' % ident
        except Exception as e:  # every failure is an answer, never the end of the bridge
            testo = str(e) if isinstance(e, Guasto) else "%s: %s" % (type(e).__name__, e)
            return (json.dumps({"id": ident, "ok": False, "errore": testo}) + "\n").encode()

    # Arguments and handles

    @staticmethod
    def _intero(richiesta, nome):
        valore = richiesta.get(nome)
        if type(valore) is not int:
            raise Guasto("argomento %s mancante" % nome)
        return valore

    def _oggetto(self, richiesta, tipo):
        maniglia = richiesta.get("oggetto")
        voce = self._oggetti.get(maniglia) if type(maniglia) is int else None
        if voce is None or voce[0] != tipo:
            raise Guasto("oggetto sconosciuto")
        return voce[1]

    def _nuovo(self, tipo, oggetto):
        maniglia = self._prossimo
        self._prossimo += 1
        self._oggetti[maniglia] = (tipo, oggetto)
        return ("oggetto", maniglia)

    # The chain, one step each

    def _collega(self, richiesta):
        return self._nuovo("applicazione", None)

    def _documento_attivo(self, richiesta):
        self._oggetto(richiesta, "applicazione")
        import FreeCAD

        documento = FreeCAD.ActiveDocument
        if documento is None:
            raise Guasto("nessun documento attivo")
        return self._nuovo("documento", documento)

    def _modelli(self, richiesta):
        documento = self._oggetto(richiesta, "documento")
        indice = self._intero(richiesta, "indice")
        elenco = modelli(documento)
        if not 1 <= indice <= len(elenco):
            raise Guasto("nessun modello %d" % indice)
        return self._nuovo("modello", elenco[indice - 1])

    def _solidi(self, richiesta):
        documento = self._oggetto(richiesta, "documento")
        voci = []
        for nome, solido, motivo in solidi(documento):
            if solido is None:
                voci.append({"nome": nome, "errore": motivo})
                continue
            b = solido.BoundBox
            voci.append(
                {
                    "nome": nome,
                    "volume": solido.Volume / 1e9,
                    "area": solido.Area / 1e6,
                    "scatola": [b.XMin, b.YMin, b.ZMin, b.XMax, b.YMax, b.ZMax],
                }
            )
        for v in voci:
            for chiave in ("volume", "area"):
                if chiave in v and not math.isfinite(v[chiave]):
                    raise Guasto("valore non finito")
        return ("json", ('"solidi":' + json.dumps(voci, ensure_ascii=True)).encode())

    def _solido(self, richiesta):
        """The model of the i-th listed solid, or of all of them together (0): its shape,
        taken now, is what the reading measures."""
        documento = self._oggetto(richiesta, "documento")
        indice = self._intero(richiesta, "indice")
        voci = solidi(documento)
        if not 0 <= indice <= len(voci):
            raise Guasto("nessun solido %d" % indice)
        scelte = voci if indice == 0 else [voci[indice - 1]]
        for nome, solido, motivo in scelte:
            if solido is None:
                raise Guasto("il solido %s %s" % (nome, motivo))
        import Part

        forme = [solido for _, solido, _ in scelte]
        return self._nuovo("modello", forme[0] if len(forme) == 1 else Part.makeCompound(forme))

    def _corpo(self, richiesta):
        modello = self._oggetto(richiesta, "modello")
        if hasattr(modello, "ShapeType"):
            # A shape already: a solid chosen from the list ("solido").
            return self._nuovo("corpo", modello)
        forma = _forma(modello)  # a copy: later edits do not reach it
        if forma is None or not forma.Solids:
            raise Guasto("il modello non ha un solido")
        if _volume_di(forma) < 0:
            # Solids turned inside out, turned back; the shape's other pieces never counted.
            import Part

            forma = Part.makeCompound([_orientato(solido) for solido in forma.Solids])
        return self._nuovo("corpo", forma)

    def _volume(self, richiesta):
        return ("numero", _volume_di(self._oggetto(richiesta, "corpo")) / 1e9)

    def _facce(self, richiesta):
        forma = self._oggetto(richiesta, "corpo")
        if self._intero(richiesta, "argomento") != 1:
            raise Guasto("argomento non gestito")
        # Listed once per body: Shape.Faces builds the whole list at every call, and a client
        # asking for it again and again must not hold FreeCAD that long each time.
        maniglia = richiesta["oggetto"]
        elenco = self._facce_di.get(maniglia)
        if elenco is None:
            elenco = self._facce_di[maniglia] = forma.Faces
        return self._nuovo("facce", elenco)

    def _conta(self, richiesta):
        return ("intero", len(self._oggetto(richiesta, "facce")))

    def _faccia(self, richiesta):
        facce = self._oggetto(richiesta, "facce")
        indice = self._intero(richiesta, "indice")
        if not 1 <= indice <= len(facce):
            raise Guasto("nessuna faccia %d" % indice)
        return self._nuovo("faccia", facce[indice - 1])

    def _area(self, richiesta):
        return ("numero", self._oggetto(richiesta, "faccia").Area / 1e6)

    def _aree(self, richiesta):
        """Faces da .. da+quante-1 taken, measured and let go of in one request. Each face
        keeps its own outcome: its area in m2, or the step that failed ("faccia" when the
        face cannot be had, "area" when its area cannot be read) with the reason."""
        facce = self._oggetto(richiesta, "facce")
        da = self._intero(richiesta, "da")
        quante = self._intero(richiesta, "quante")
        if not 1 <= quante <= AREE_MASSIME:
            raise Guasto("quante fuori dai limiti")
        n = len(facce)
        # The usual run, every face there and measured: its areas are summed once to tell that
        # none is infinite or not a number (either makes the sum so; a sum that only overflows
        # takes the long way too). Any other run is answered face by face below.
        if 1 <= da and da - 1 + quante <= n:
            try:
                aree = [f.Area / 1e6 for f in facce[da - 1 : da - 1 + quante]]
            except Exception:
                aree = None
            if aree is not None and math.isfinite(sum(aree)):
                return ("elenco", ",".join(map(repr, aree)).encode())
        esiti = []
        for indice in range(da, da + quante):
            if not 1 <= indice <= n:
                esiti.append(b'{"passo":"faccia","errore":"nessuna faccia %d"}' % indice)
                continue
            try:
                area = facce[indice - 1].Area / 1e6
            except Exception as e:
                esiti.append(
                    json.dumps({"passo": "area", "errore": "%s: %s" % (type(e).__name__, e)}).encode()
                )
                continue
            if not math.isfinite(area):
                esiti.append(b'{"passo":"area","errore":"valore non finito"}')
                continue
            esiti.append(b"%r" % area)
        return ("elenco", b",".join(esiti))

    def _rilascia(self, richiesta):
        maniglia = richiesta.get("oggetto")
        if type(maniglia) is not int or self._oggetti.pop(maniglia, None) is None:
            raise Guasto("oggetto sconosciuto")
        self._facce_di.pop(maniglia, None)
        return ("niente", None)


# --- The server -------------------------------------------------------------------------


def _uid_del_chiamante(presa):
    """The user id of the process at the other end of a local socket."""
    dup = socket.fromfd(int(presa.socketDescriptor()), socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        credenziali = dup.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
    finally:
        dup.close()
    return struct.unpack("3i", credenziali)[1]


def _in_ascolto(percorso):
    """True when a live server answers on the socket file."""
    prova = QtNetwork.QLocalSocket()
    prova.connectToServer(percorso)
    vivo = prova.waitForConnected(1000)
    prova.abort()
    return vivo


class Ponte(QtCore.QObject):
    """The server: accepts the owner's connections and gives each its own handles."""

    def __init__(self, parent=None):
        super().__init__(parent)
        self._server = QtNetwork.QLocalServer(self)
        # Owner only, set on the socket file before it becomes reachable.
        self._server.setSocketOptions(QtNetwork.QLocalServer.UserAccessOption)
        self._server.newConnection.connect(self._nuove)
        self.percorso = None

    def avvia(self, percorso=None):
        """Listens on the socket; returns an Italian error text, or None on success."""
        percorso = percorso or percorso_socket()
        if percorso is None:
            return "nessuna cartella privata per il socket"
        try:
            st = os.lstat(percorso)
        except FileNotFoundError:
            st = None
        if st is not None:
            if not stat.S_ISSOCK(st.st_mode) or st.st_uid != os.geteuid():
                return "%s esiste e non è un socket dell'utente" % percorso
            if _in_ascolto(percorso):
                return "un altro ponte è già attivo su %s" % percorso
            # Left by a bridge that did not end cleanly: nobody answers on it.
            QtNetwork.QLocalServer.removeServer(percorso)
        if not self._server.listen(percorso):
            return "impossibile ascoltare su %s: %s" % (percorso, self._server.errorString())
        self.percorso = percorso
        return None

    def ferma(self):
        self._server.close()  # removes the socket file

    def _nuove(self):
        while self._server.hasPendingConnections():
            presa = self._server.nextPendingConnection()
            try:
                estraneo = _uid_del_chiamante(presa) != os.geteuid()
            except OSError:
                estraneo = True
            if estraneo:
                presa.abort()
                presa.deleteLater()
                continue
            Connessione(presa, self)


def _scrivi(testo, errore=False):
    try:
        import FreeCAD

        (FreeCAD.Console.PrintError if errore else FreeCAD.Console.PrintMessage)(testo + "\n")
    except Exception:
        print(testo, flush=True)


_ponte = None


def avvia_in_gui():
    """Starts the bridge on FreeCAD's GUI event loop; kept alive for the whole session."""
    global _ponte
    if _ponte is not None:
        return _ponte
    ponte = Ponte()
    errore = ponte.avvia()
    if errore:
        _scrivi("Offertix: ponte non avviato: " + errore, errore=True)
        return None
    _ponte = ponte
    # Tidy on a normal exit; after a crash the next bridge replaces the socket anyway.
    QtCore.QCoreApplication.instance().aboutToQuit.connect(ponte.ferma)
    _scrivi("Offertix: ponte attivo su " + ponte.percorso)
    return ponte


def servi(pronto=None):
    """Headless (freecadcmd): runs its own QCoreApplication and serves until SIGTERM or
    SIGINT. pronto(percorso) is called once the socket listens. Returns an exit code."""
    import signal

    app = QtCore.QCoreApplication.instance() or QtCore.QCoreApplication([])
    ponte = Ponte()
    errore = ponte.avvia()
    if errore:
        _scrivi("Offertix: ponte non avviato: " + errore, errore=True)
        return 1
    for segnale in (signal.SIGTERM, signal.SIGINT):
        signal.signal(segnale, lambda *_: app.quit())
    # Python runs its signal handlers only between its own statements: a light timer gives
    # it the chance while Qt waits.
    sveglia = QtCore.QTimer()
    sveglia.timeout.connect(lambda: None)
    sveglia.start(200)
    _scrivi("Offertix: ponte attivo su " + ponte.percorso)
    if pronto is not None:
        pronto(ponte.percorso)
    app.exec_()
    sveglia.stop()
    ponte.ferma()
    return 0
