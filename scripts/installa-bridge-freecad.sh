#!/usr/bin/env bash
# Installs the Offertix bridge as a FreeCAD add-on for the current user, so that it starts
# with FreeCAD and Offertix can read the volume and the surface of the active part.
#   scripts/installa-bridge-freecad.sh           install, or update, the add-on
#   scripts/installa-bridge-freecad.sh rimuovi   remove it
# Installed with the package as /usr/share/offertix/installa-bridge-freecad.sh.
# Restart FreeCAD afterwards.
# The add-on is a symbolic link to the copy beside this script, not a copy of it: an upgrade of
# the package updates what FreeCAD loads, and its removal leaves a dangling link, which FreeCAD
# skips, instead of an old bridge that keeps starting.
set -euo pipefail

# The add-on beside this script: in the source tree (scripts/ next to cad/), or where the
# package installs both (/usr/share/offertix/ with freecad/ in it).
qui="$(cd "$(dirname "$0")" && pwd)"
if [ -d "$qui/../cad/freecad/OffertixBridge" ]; then
  sorgente="$(cd "$qui/../cad/freecad/OffertixBridge" && pwd)"
elif [ -d "$qui/freecad/OffertixBridge" ]; then
  sorgente="$qui/freecad/OffertixBridge"
else
  echo "Non trovo il ponte Offertix (OffertixBridge) accanto a $qui" >&2
  exit 1
fi

# FreeCAD itself says where its user data live; without it, its usual place.
cartella_dati() {
  local dati=""
  if command -v freecadcmd >/dev/null 2>&1; then
    dati=$(freecadcmd -c "import FreeCAD; print('OFFERTIX_DATI=' + FreeCAD.getUserAppDataDir())" 2>/dev/null |
      sed -n 's/^OFFERTIX_DATI=//p' | tail -n 1) || true
  fi
  if [ -z "$dati" ]; then
    dati="${XDG_DATA_HOME:-$HOME/.local/share}/FreeCAD"
  fi
  echo "${dati%/}"
}

destinazione="$(cartella_dati)/Mod/OffertixBridge"

case "${1:-installa}" in
  installa)
    mkdir -p "$(dirname "$destinazione")"
    # A copy made by an earlier version, or a link to another place, gives way to the link.
    rm -rf "$destinazione"
    ln -s "$sorgente" "$destinazione"
    echo "Ponte Offertix installato in $destinazione"
    echo "Riavvia FreeCAD: il ponte parte con FreeCAD."
    ;;
  rimuovi)
    rm -rf "$destinazione"
    echo "Ponte Offertix rimosso da $destinazione"
    ;;
  *)
    echo "uso: $0 [installa|rimuovi]" >&2
    exit 2
    ;;
esac
