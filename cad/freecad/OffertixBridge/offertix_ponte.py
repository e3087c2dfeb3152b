# Offertix bridge: serves the CAD measurement chain of Offertix from inside FreeCAD.
#
# A local socket in the user's runtime folder, open to its owner only. Each connection
# speaks one JSON object per line: a request {"id": n, "op": "...", ...} gets exactly one
# answer {"id": n, "ok": true, "oggetto": h} (an object), {"id": n, "ok": true, "valore": x}
# (a number) or {"id": n, "ok": false, "errore": "..."}. Requests are served in the order
# they come, so a client may send many before reading. Every object obtained is a handle
# that belongs to its connection; "rilascia" lets go of one, and closing the connection
# lets go of all of them.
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

from PySide2 import QtCore, QtNetwork

NOME_SOCKET = "offertix-freecad"
RIGA_MASSIMA = 64 * 1024  # a longer request is not one of ours: the connection is closed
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


def _ha_solido(oggetto):
    try:
        forma = oggetto.Shape
        return not forma.isNull() and len(forma.Solids) > 0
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
    boxes consumes both boxes)."""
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


def _corpo_attivo(documento):
    """The PartDesign body active in the GUI's view of the document, if any."""
    try:
        import FreeCADGui

        vista = FreeCADGui.getDocument(documento.Name).ActiveView
        return vista.getActiveObject("pdbody")
    except Exception:
        return None


def modelli(documento):
    """The document's models in order: the PartDesign bodies holding a solid (the active
    one first, then in creation order), then the top-level solid features that no other
    feature consumes, in creation order."""
    oggetti = documento.Objects
    corpi = [o for o in oggetti if o.isDerivedFrom("PartDesign::Body") and _ha_solido(o)]
    attivo = _corpo_attivo(documento)
    if attivo is not None and attivo in corpi:
        corpi.remove(attivo)
        corpi.insert(0, attivo)
    sciolti = [
        o
        for o in oggetti
        if o.isDerivedFrom("Part::Feature")
        and not o.TypeId.startswith("PartDesign::")
        and _ha_solido(o)
        and not _consumato(o)
    ]
    return corpi + sciolti


# --- One connection ---------------------------------------------------------------------


class Guasto(Exception):
    """A step that cannot be served; its text goes back in the answer."""


class Connessione(QtCore.QObject):
    """One client: its handles and its half-read line."""

    def __init__(self, presa, parent):
        super().__init__(parent)
        self._presa = presa
        self._oggetti = {}  # handle -> (kind, object)
        self._prossimo = 1
        self._resto = b""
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
            "rilascia": self._rilascia,
        }
        presa.readyRead.connect(self._leggi)
        presa.disconnected.connect(self._chiusa)

    def _chiusa(self):
        self._oggetti.clear()
        self._presa.deleteLater()
        self.deleteLater()

    def _leggi(self):
        dati = self._resto + bytes(self._presa.readAll())
        fine = dati.rfind(b"\n")
        self._resto = dati[fine + 1 :]
        if len(self._resto) > RIGA_MASSIMA:
            self._presa.abort()
            return
        if fine < 0:
            return
        # All the whole lines at once: a client that sends ahead gets its answers in one write.
        righe = dati[:fine].decode("utf-8", "replace").split("\n")
        servi = self._servi
        self._presa.write(b"".join([servi(riga) for riga in righe]))
        self._presa.flush()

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

    def _corpo(self, richiesta):
        forma = self._oggetto(richiesta, "modello").Shape  # a copy: later edits do not reach it
        if forma.isNull() or not forma.Solids:
            raise Guasto("il modello non ha un solido")
        return self._nuovo("corpo", forma)

    def _volume(self, richiesta):
        return ("numero", self._oggetto(richiesta, "corpo").Volume / 1e9)

    def _facce(self, richiesta):
        forma = self._oggetto(richiesta, "corpo")
        if self._intero(richiesta, "argomento") != 1:
            raise Guasto("argomento non gestito")
        # Listed once: Shape.Faces builds the whole list at every call.
        return self._nuovo("facce", forma.Faces)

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

    def _rilascia(self, richiesta):
        maniglia = richiesta.get("oggetto")
        if type(maniglia) is not int or self._oggetti.pop(maniglia, None) is None:
            raise Guasto("oggetto sconosciuto")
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
