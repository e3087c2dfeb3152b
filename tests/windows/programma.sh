#!/usr/bin/env bash
# The real Windows program through its real installer, under wine on an X display: the installer
# made by CPack (makensis) from `cmake --install` of this build, installed silently (/S) into a
# wine prefix of its own; the installed offertix.exe started, its main window seen (a screenshot
# is kept), its register found where docs/windows.md says, a sheet opened from the main window;
# then the silent uninstallation, which takes the program away and leaves the user's register.
# Then the machining sheet of the installed program against the stand-in Solid Edge
# (tests/cad/solidedge/serverfinto, built beside the tests): a new model, the four "Acquisisci"
# read the box of 100 x 200 x 100 mm, the sheet is confirmed, and the register holds 2 dm3 and
# 6 dm2 (60 % of its 10 dm2) for the die and the punch. The buttons are clicked where the
# windows place them (their positions are fixed), through xdotool.
#   programma.sh BUILD-DIR CPACK SCREENSHOT
# Needs DISPLAY (an Xvfb), wine64, makensis, xdotool, xwininfo, ImageMagick's import, sqlite3.
set -u

build=$1
cpack=$2
foto=$3

fallite=0
verifica() { # verifica DESCRIPTION COMMAND...
  local cosa=$1
  shift
  if "$@"; then
    echo "ok: $cosa"
  else
    echo "FALLITA: $cosa"
    fallite=$((fallite + 1))
  fi
}

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
for p in "$wine" "$wineserver"; do [ -x "$p" ] || { echo "FALLITA: $p is missing (wine64)"; exit 1; }; done
for p in makensis xdotool xwininfo import sqlite3; do
  command -v "$p" >/dev/null || { echo "FALLITA: $p is missing"; exit 1; }
done
[ -n "${DISPLAY:-}" ] && xwininfo -root >/dev/null 2>&1 || { echo "FALLITA: no X display (DISPLAY=${DISPLAY:-})"; exit 1; }

lavoro=$(mktemp -d "${TMPDIR:-/tmp}/programma.XXXXXX")
export WINEPREFIX="$lavoro/wine" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# wine takes the host's fonts through fontconfig, and for a family it lacks (MS Sans Serif, the
# windows' first choice) it may take any of them, a TeX symbol font included. Here it sees only
# Liberation Sans, which the installer also ships, standing in for Windows' MS Sans Serif.
cat >"$lavoro/fonts.conf" <<FINE
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation2</dir>
  <cachedir>$lavoro/fontconfig</cachedir>
</fontconfig>
FINE
export FONTCONFIG_FILE="$lavoro/fonts.conf"
programma_pid=""
server_pid=""
pulisci() {
  [ -n "$programma_pid" ] && kill "$programma_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  "$wineserver" -k >/dev/null 2>&1
  "$wineserver" -w >/dev/null 2>&1
  rm -rf "$lavoro"
}
trap pulisci EXIT
trap 'exit 1' INT TERM HUP

# The installer, from this build's install rules.
(cd "$build" && "$cpack" -G NSIS -B "$lavoro/pacchetto") >"$lavoro/cpack.txt" 2>&1
esito=$?
verifica "cpack makes the installer" [ $esito -eq 0 ]
[ $esito -eq 0 ] || { tail -30 "$lavoro/cpack.txt"; exit 1; }
installatore=$(find "$lavoro/pacchetto" -maxdepth 1 -name 'Offertix-*-win64.exe' | head -1)
cartella=$(find "$lavoro/pacchetto/_CPack_Packages" -maxdepth 3 -type d -name 'Offertix-*-win64' | head -1)
verifica "the installer holds the real program" cmp -s "$cartella/offertix.exe" "$build/app/offertix.exe"
"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
# Every DLL the folder's programs and plugins import is in the folder, or is the system's (in
# the prefix's system32).
mancanti=""
for f in $(find "$cartella" -iname '*.exe' -o -iname '*.dll'); do
  for d in $(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p'); do
    # API sets (api-ms-win-...) are names the system's loader resolves, no files.
    case "$d" in api-ms-* | API-MS-* | ext-ms-*) continue ;; esac
    find "$cartella" -maxdepth 1 -iname "$d" | grep -q . ||
      find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$d" | grep -q . ||
      mancanti="$mancanti $d"
  done
done
verifica "every imported DLL is in the folder or the system's (missing:${mancanti:- none})" [ -z "$mancanti" ]
for f in libpq.dll xlsxwriter.dll sqlite3.dll sqldrivers/qsqlite.dll sqldrivers/qsqlpsql.dll \
  platforms/qwindows.dll imageformats/qjpeg.dll fonts/LiberationSans-Regular.ttf; do
  verifica "the folder has $f" [ -f "$cartella/$f" ]
done
# The families the windows and Qt's defaults ask for, all to Liberation Sans.
for famiglia in "MS Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma"; do
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$famiglia" \
    /d "Liberation Sans" /f >/dev/null 2>&1
done

timeout -k 10 300 "$wine" "$installatore" /S >"$lavoro/wine.txt" 2>&1
verifica "the silent installation ends with 0" [ $? -eq 0 ]
installata="$WINEPREFIX/drive_c/Program Files/Offertix"
verifica "installed: offertix.exe" cmp -s "$installata/offertix.exe" "$build/app/offertix.exe"

# The installed program, started as the Start-menu entry starts it.
(cd "$installata" && exec "$wine" "C:\\Program Files\\Offertix\\offertix.exe") >"$lavoro/programma.txt" 2>&1 &
programma_pid=$!
finestra=""
for ((i = 0; i < 600; i++)); do
  finestra=$(xdotool search --onlyvisible --name '^Preventivo' 2>/dev/null | head -1)
  [ -n "$finestra" ] && break
  kill -0 "$programma_pid" 2>/dev/null || break
  sleep 0.1
done
verifica "the main window \"Preventivo\" is shown" [ -n "$finestra" ]
[ -n "$finestra" ] || { cat "$lavoro/programma.txt"; exit 1; }
sleep 2 # drawn whole
import -window root "$foto"
verifica "the screenshot is taken ($foto)" [ -s "$foto" ]

# The register: beside the program when its folder is writable (as under wine, and on Windows
# for an installation in a folder of the user's), otherwise in %APPDATA%\Offertix.
accanto="$installata/Offertix.mdb"
dati="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Offertix/Offertix.mdb"
registro=""
for ((i = 0; i < 100; i++)); do
  for r in "$accanto" "$dati"; do [ -s "$r" ] && registro=$r; done
  [ -n "$registro" ] && break
  sleep 0.1
done
verifica "the register is made where docs/windows.md says" [ -n "$registro" ]
verifica "the register is an SQLite database" bash -c 'head -c 16 "$1" | grep -aq "SQLite format 3"' - "$registro"

# "Parametri", the main window's first button (232,184 193x41 px in its client area): the
# parameters sheet opens.
xdotool mousemove --window "$finestra" 328 236 click 1
scheda=""
for ((i = 0; i < 200; i++)); do
  scheda=$(xdotool search --onlyvisible --name '^Parametri$' 2>/dev/null | head -1)
  [ -n "$scheda" ] && break
  sleep 0.1
done
verifica "the sheet \"Parametri\" opens" [ -n "$scheda" ]

kill "$programma_pid" 2>/dev/null
"$wineserver" -k >/dev/null 2>&1
"$wineserver" -w >/dev/null 2>&1
programma_pid=""

# --- The machining sheet against the stand-in Solid Edge.
# The parameters as the program's own defaults (core/parametri.cpp), stored as "Parametri" and
# "Conferma" would store them.
valori=$(grep -o '"[0-9.]*"}' "$(dirname "$0")/../../core/parametri.cpp" | tr -d '"}' | paste -sd,)
colonne=$(seq -s, -f 'p%g' 1 21)
sqlite3 "$registro" "DELETE FROM Parametri; INSERT INTO Parametri ($colonne) VALUES ($valori);"
verifica "the parameters are stored" [ "$(sqlite3 "$registro" 'SELECT p21 FROM Parametri')" = 35.0 ]
mkfifo "$lavoro/ingresso"
"$wine" "$build/tests/serverfinto.exe" <"$lavoro/ingresso" >"$lavoro/server.txt" 2>&1 &
server_pid=$!
exec 3>"$lavoro/ingresso"
for ((i = 0; i < 600; i++)); do
  grep -q '^pronto' "$lavoro/server.txt" && break
  sleep 0.1
done
verifica "the stand-in Solid Edge is registered" grep -q '^pronto' "$lavoro/server.txt"

(cd "$installata" && exec "$wine" "C:\\Program Files\\Offertix\\offertix.exe") >"$lavoro/programma.txt" 2>&1 &
programma_pid=$!
attendi() { # attendi TITLE-REGEX: the id of the visible window with that title, within 20 s
  local w=""
  for ((i = 0; i < 200; i++)); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}
clic() { # clic WINDOW X Y, then a moment for the program to answer
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 1.5
}
finestra=$(attendi '^Preventivo')
verifica "the program starts again on its register" [ -n "$finestra" ]
if [ -n "$finestra" ]; then
  clic "$finestra" 330 160                    # a bare spot: the first click only activates
  clic "$finestra" 600 80                     # Nuovo
  clic "$finestra" 340 85                     # Descrizione
  xdotool type --delay 50 "Coperchio"
  clic "$finestra" 600 121                    # Salva: "Nuovo modello aggiunto !"
  verifica "Salva adds the model to the register" [ "$(sqlite3 "$registro" 'SELECT * FROM Modello')" = "1|Coperchio" ]
  xdotool key Return
  sleep 2                                     # the lists are read again, aside
  # Back from the message the focus is on Salva: three fields back is Codice, where the code
  # typed chooses the model (by keys, whatever frame wine draws around the window).
  xdotool key shift+Tab shift+Tab shift+Tab
  sleep 0.5
  xdotool type --delay 50 "1"
  xdotool key Tab
  sleep 1
  clic "$finestra" 328 285                    # 1) Calcolo costi di lavorazione
  foglio=$(attendi '^Lavorazioni su matrice e punzone$')
  verifica "the machining sheet opens" [ -n "$foglio" ]
  if [ -n "$foglio" ]; then
    clic "$foglio" 322 168                    # die: Acquisisci, raw block
    clic "$foglio" 322 192                    # die: Acquisisci, machined part
    clic "$foglio" 198 47                     # the punch's page
    clic "$foglio" 322 168
    clic "$foglio" 322 192
    clic "$foglio" 780 452                    # Conferma
    sleep 2
    verifica "Conferma closes the sheet" [ -z "$(xdotool search --onlyvisible --name '^Lavorazioni su matrice' 2>/dev/null)" ]
    # How the screen stands, for whoever looks into a failure.
    import -window root "${foto%.png}-conferma.png"
  fi
fi
letto=$(sqlite3 -separator ' ' "$registro" 'SELECT v4, v5, v9, v20, v21, v26 FROM Lavorazioni WHERE codice = 1')
verifica "the register holds the readings: 2 dm3 and 6 dm2 for die and punch (read: ${letto:-nothing})" \
  [ "$letto" = "2.0 2.0 6.0 2.0 2.0 6.0" ]
kill "$programma_pid" 2>/dev/null
programma_pid=""
# The program was ended, not closed, so the stand-in may still count the objects it held: it is
# stopped with the prefix (how the chain releases every object is test_solidedge's and
# test_preventivosolidedge's).
exec 3>&-
"$wineserver" -k >/dev/null 2>&1
"$wineserver" -w >/dev/null 2>&1

timeout -k 10 300 "$wine" "$installata/Uninstall.exe" /S >>"$lavoro/wine.txt" 2>&1
verifica "the silent uninstallation ends with 0" [ $? -eq 0 ]
timeout -k 10 300 "$wineserver" -w
verifica "uninstalled: the program" [ ! -e "$installata/offertix.exe" ]
verifica "uninstalled: Qt" [ ! -e "$installata/Qt6Core.dll" ]
verifica "uninstalled: the drivers" [ ! -e "$installata/sqldrivers" ]
verifica "the user's register stays" [ -s "$registro" ]
rimasti=$(find "$installata" -mindepth 1 2>/dev/null | grep -v '/Offertix\.mdb' || true)
verifica "nothing but the register stays in the folder (${rimasti:-nothing})" [ -z "$rimasti" ]

echo "programma: $fallite failed"
[ $fallite -eq 0 ]
