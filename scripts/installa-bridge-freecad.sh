#!/usr/bin/env bash
# Installs the Offertix bridge as a FreeCAD add-on for the current user, so that it starts
# with FreeCAD and Offertix can read the volume and the surface of the active part.
#   scripts/installa-bridge-freecad.sh           install, or update, the add-on
#   scripts/installa-bridge-freecad.sh rimuovi   remove it
# Restart FreeCAD afterwards.
set -euo pipefail

sorgente="$(cd "$(dirname "$0")/.." && pwd)/cad/freecad/OffertixBridge"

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
    rm -rf "$destinazione"
    mkdir -p "$destinazione"
    cp "$sorgente"/*.py "$destinazione"/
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
