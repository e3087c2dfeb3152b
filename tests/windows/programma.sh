#!/usr/bin/env bash
# The real Windows program through its real installer, under wine on an X display, in an Italian
# session: the installer made by CPack (makensis) from `cmake --install` of this build, walked
# page by page with the keys into a wine prefix of its own, every text of its pages read back
# (Italian, none of NSIS's English) and its first page kept as a screenshot; its finish page
# starts the program; run again it asks in Italian whether to remove the installed one first;
# then installed silently (/S) over it. The installed offertix.exe started, its main window seen
# (a screenshot is kept), its register found where docs/windows.md says, a sheet opened from the
# main window. Then a whole quote through the installed program against the stand-in Solid Edge
# (tests/cad/solidedge/serverfinto, built beside the tests): a new model, the machining sheet's
# four "Acquisisci" read the box of 100 x 200 x 100 mm and the sheet is confirmed (the register
# holds 2 dm3 and 6 dm2, 60 % of its 10 dm2, for the die and the punch), the materials, the
# additional costs, the summary confirmed, and the quote for the customer exported as a PDF
# through the system's file dialog; the PDF is whole and states the register's total. Last the
# uninstaller's page, in Italian, and the silent uninstallation, which takes the program away and
# leaves the user's register. The main window's and the machining sheet's buttons are clicked
# where the windows place them (their positions are fixed); everything after is driven by keys,
# as wine may or may not draw a frame around a window.
#   programma.sh BUILD-DIR CPACK SCREENSHOT TESTIFINESTRE-EXE
# Needs DISPLAY (an Xvfb), wine64, makensis, xdotool, xwininfo, ImageMagick's import, sqlite3,
# pdftotext (poppler-utils) and the it_IT.UTF-8 locale.
set -u

build=$1
cpack=$2
foto=$3
testifinestre=$4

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
for p in makensis xdotool xwininfo import sqlite3 pdftotext; do
  command -v "$p" >/dev/null || { echo "FALLITA: $p is missing"; exit 1; }
done
[ -n "${DISPLAY:-}" ] && xwininfo -root >/dev/null 2>&1 || { echo "FALLITA: no X display (DISPLAY=${DISPLAY:-})"; exit 1; }

# An estimator's Italian session: wine takes the Windows user's locale (numbers, the system's
# dialogs) from it.
export LANG=it_IT.UTF-8 LC_ALL=it_IT.UTF-8
unset LANGUAGE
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
installatore_pid=""
pulisci() {
  [ -n "$programma_pid" ] && kill "$programma_pid" 2>/dev/null
  [ -n "$installatore_pid" ] && kill "$installatore_pid" 2>/dev/null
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
  platforms/qwindows.dll imageformats/qjpeg.dll fonts/LiberationSans-Regular.ttf \
  translations/qtbase_it.qm copyright.txt; do
  verifica "the folder has $f" [ -f "$cartella/$f" ]
done
# The families the windows and Qt's defaults ask for, all to Liberation Sans.
for famiglia in "MS Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma"; do
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$famiglia" \
    /d "Liberation Sans" /f >/dev/null 2>&1
done

installata="$WINEPREFIX/drive_c/Program Files/Offertix"

# --- The installer's pages, as a user goes through them with the keys.
testi="$lavoro/testi.txt"
leggi_testi() { # the texts of every window on the screen, control by control, into $testi
  "$wine" "$testifinestre" "Z:${testi//\//\\}" >/dev/null 2>&1 || : >"$testi"
}
attendi_testo() { # attendi_testo TEXT: within 30 s the screen shows a control with that text
  for ((i = 0; i < 60; i++)); do
    leggi_testi
    grep -qF -- "$1" "$testi" && return 0
    sleep 0.5
  done
  return 1
}
# The words of NSIS's English on its buttons, which an Italian installer never shows.
inglese='^  Button: (&?Next >|< &?Back|Cancel|&?Install|&?Uninstall|B&?rowse\.\.\.|&?Close|&?Finish|I &?Agree|&?Yes)$'
pagina() { # pagina DESCRIPTION TEXT...: the page shows each text, and no English button
  local cosa=$1 t mancano=""
  shift
  attendi_testo "$1"
  for t in "$@"; do grep -qF -- "$t" "$testi" || mancano="$mancano «$t»"; done
  verifica "$cosa, in Italian (missing:${mancano:- none})" [ -z "$mancano" ]
  verifica "$cosa: no English button ($(grep -E "$inglese" "$testi" | tr -s ' ' | paste -sd, || true))" \
    bash -c '! grep -qE "$2" "$1"' - "$testi" "$inglese"
  [ -z "$mancano" ] || sed 's/^/    /' "$testi"
}
fuoco() { # fuoco TITLE-REGEX: the keyboard to the window with that title
  local w
  w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
  [ -n "$w" ] && xdotool windowfocus "$w" 2>/dev/null
  sleep 0.3
}
premi_nel() { # premi_nel TITLE-REGEX KEY...: the keys to the window with that title
  fuoco "$1"
  xdotool key "${@:2}"
}
"$wine" "$installatore" >"$lavoro/wine.txt" 2>&1 &
installatore_pid=$!
pagina "the installer's first page" "Installazione di Offertix" "Questo programma installerà Offertix" \
  "Button: &Avanti >" "Button: Annulla"
benvenuto=$(xdotool search --onlyvisible --name '^Installazione di Offertix' 2>/dev/null | head -1)
[ -n "$benvenuto" ] && import -window "$benvenuto" "${foto%.png}-installatore.png"
premi_nel '^Installazione di Offertix' Return
pagina "the folder page" "Selezione cartella installazione" "Button: S&foglia..." "Spazio richiesto:" \
  'C:\Program Files\Offertix'
premi_nel '^Installazione di Offertix' Return
pagina "the Start-menu page" "Selezione cartella menu Start" "Button: Ins&talla" \
  "Button: Non creare i collegamenti del programma."
premi_nel '^Installazione di Offertix' Return
pagina "the finish page" "Installazione di Offertix completata." "Offertix è stato installato." \
  "Button: &Chiudi" "Button: Esegui Offertix"
verifica "installed: offertix.exe" cmp -s "$installata/offertix.exe" "$build/app/offertix.exe"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Offertix"
verifica "the Start menu has \"Offertix\" and \"Disinstalla Offertix\"" \
  bash -c '[ -f "$1/Offertix.lnk" ] && [ -f "$1/Disinstalla Offertix.lnk" ]' - "$menu"
# "Chiudi" with "Esegui Offertix" ticked, as the page comes: the program starts.
premi_nel '^Installazione di Offertix' Return
avviato=""
for ((i = 0; i < 600; i++)); do
  avviato=$(xdotool search --onlyvisible --name '^Preventivo' 2>/dev/null | head -1)
  [ -n "$avviato" ] && break
  sleep 0.1
done
verifica "the finish page starts the program" [ -n "$avviato" ]
wait "$installatore_pid"
installatore_pid=""
"$wineserver" -k >/dev/null 2>&1
"$wineserver" -w >/dev/null 2>&1

# Run again, it asks first whether to remove the installed program; "Annulla" (Escape) leaves.
"$wine" "$installatore" >>"$lavoro/wine.txt" 2>&1 &
installatore_pid=$!
pagina "the \"already installed\" question" "Offertix è già installato." \
  "Disinstallare la versione precedente prima di installare la nuova?" "Button: &Sì" "Button: &No" \
  "Button: Annulla"
premi_nel '^Installazione di Offertix' Escape
for ((i = 0; i < 100; i++)); do kill -0 "$installatore_pid" 2>/dev/null || break; sleep 0.1; done
verifica "\"Annulla\" ends the installer" bash -c '! kill -0 "$1" 2>/dev/null' - "$installatore_pid"
wait "$installatore_pid" 2>/dev/null
installatore_pid=""
verifica "\"Annulla\" leaves the installed program" cmp -s "$installata/offertix.exe" "$build/app/offertix.exe"
"$wineserver" -w >/dev/null 2>&1

# Silent over the installed program: the earlier one is removed first, as /S answers "Sì".
timeout -k 10 300 "$wine" "$installatore" /S >"$lavoro/wine.txt" 2>&1
verifica "the silent installation ends with 0" [ $? -eq 0 ]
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

# --- The rest of the quote, by keys from the main window's menus.
chiusa() { # chiusa TITLE-REGEX [TENTHS]: no window with that title on show, within 10 s (or TENTHS)
  for ((j = 0; j < ${2:-100}; j += 2)); do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
    sleep 0.2
  done
  return 1
}
# A sheet's "&Conferma" shares its letter with "&Calcola": Alt+C moves the focus from one to the
# other, and Enter presses the one it is on (Calcola only calculates again).
conferma_foglio() { # conferma_foglio TITLE-REGEX: confirmed, and the sheet closes
  for ((k = 0; k < 3; k++)); do
    premi_nel "$1" alt+c
    sleep 0.5
    xdotool key Return
    chiusa "$1" 30 && return 0
  done
  return 1
}
dal_menu() { # dal_menu LETTER: the item of the menu "Lavorazioni" with that letter
  premi_nel '^Preventivo$' alt+l
  sleep 1
  xdotool key "$1"
  sleep 2
}
if [ -n "$finestra" ]; then
  dal_menu m                                  # Costi &Materiali
  verifica "the materials sheet opens" [ -n "$(attendi '^Materiali$')" ]
  verifica "the materials sheet is confirmed" conferma_foglio '^Materiali$'
  dal_menu a                                  # Costi &Aggiuntivi
  verifica "the additional costs sheet opens" [ -n "$(attendi '^Costi aggiuntivi$')" ]
  # The design time: the first field, selected as the sheet opens; Enter calculates.
  premi_nel '^Costi aggiuntivi$' 1 0 Return
  sleep 1
  verifica "the additional costs sheet is confirmed" conferma_foglio '^Costi aggiuntivi$'
  dal_menu v                                  # &Visualizza Preventivo
  verifica "the summary opens" [ -n "$(attendi '^Calcolo dei costi$')" ]
  # From its first field, two back is "Aggiorna" (its caption has no letter); "&Conferma" is
  # the summary's only C.
  premi_nel '^Calcolo dei costi$' shift+Tab
  sleep 0.3
  xdotool key shift+Tab
  sleep 0.3
  xdotool key Return
  sleep 1.5
  premi_nel '^Calcolo dei costi$' alt+c
  verifica "the summary is confirmed" chiusa '^Calcolo dei costi$'
  premi_nel '^Preventivo$' ctrl+p             # Stampa pre&ventivo...
  verifica "the quote for the customer opens" [ -n "$(attendi '^Preventivo per il cliente$')" ]
  fuoco '^Preventivo per il cliente$'         # the customer, where the window opens
  xdotool type --delay 40 "Stampi Rossi"
  xdotool key alt+p                           # Esporta &PDF...
  dialogo=$(attendi '^Esporta il preventivo in PDF$')
  verifica "\"Esporta PDF...\" opens the system's file dialog" [ -n "$dialogo" ]
  pdf="$lavoro/preventivo.pdf"
  if [ -n "$dialogo" ]; then
    sleep 2 # its folders listed
    import -window root "${foto%.png}-esporta.png"
    premi_nel '^Esporta il preventivo in PDF$' Home shift+End
    xdotool type --delay 30 "Z:${pdf//\//\\}"
    xdotool key Return
    for ((i = 0; i < 200; i++)); do
      [ -s "$pdf" ] && [ -z "$(xdotool search --onlyvisible --name '^Esporta il preventivo' 2>/dev/null)" ] && break
      sleep 0.1
    done
  fi
  verifica "the PDF is written" [ -s "$pdf" ]
  # Written beside and renamed when whole: a whole PDF from its header to its trailer.
  verifica "the PDF is whole" bash -c 'head -c 5 "$1" | grep -q "%PDF-" && tail -c 32 "$1" | grep -aq "%%EOF"' - "$pdf"
  testo_pdf=$(pdftotext -layout -enc UTF-8 "$pdf" - 2>/dev/null | tr -s ' ')
  # The register's summary row: the mould's cost is the sum of its parts, the total adds the
  # additional costs to it.
  riepilogo=$(sqlite3 -separator ' ' "$registro" \
    'SELECT printf("%.2f %.2f %.2f", v11, abs(v1+v2+v3+v4+v5+v6+v7+v8 - v9), abs(v9 + v10 - v11)) FROM Totali WHERE codice = 1')
  read -r totale scarto_stampo scarto_totale <<<"${riepilogo:-0 x x}"
  verifica "the register holds the summary row (read: ${riepilogo:-nothing})" \
    bash -c '[ "$1" != 0.00 ] && [ "$1" != 0 ] && [ "$2" = 0.00 ] && [ "$3" = 0.00 ]' - "$totale" "$scarto_stampo" "$scarto_totale"
  # The total as the quote writes amounts in an Italian session: € 1.234,50.
  interi=${totale%.*} euro=""
  while [ ${#interi} -gt 3 ]; do euro=".${interi: -3}$euro"; interi=${interi:0:${#interi}-3}; done
  euro="$interi$euro,${totale#*.}"
  for atteso in "Preventivo n. 1" "Stampi Rossi" "Oggetto: stampo per Coperchio" \
    "Costo totale compreso aggiuntivi € $euro" "Pagina 1 di 1"; do
    verifica "the PDF says «$atteso»" grep -qF -- "$atteso" <<<"$testo_pdf"
  done
  grep -qF "€ $euro" <<<"$testo_pdf" || printf '%s\n' "$testo_pdf" | sed 's/^/    /'
fi
kill "$programma_pid" 2>/dev/null
programma_pid=""
# The program was ended, not closed, so the stand-in may still count the objects it held: it is
# stopped with the prefix (how the chain releases every object is test_solidedge's and
# test_preventivosolidedge's).
exec 3>&-
"$wineserver" -k >/dev/null 2>&1
"$wineserver" -w >/dev/null 2>&1

# The uninstaller's page, in Italian; Escape leaves it without removing anything.
"$wine" "$installata/Uninstall.exe" >>"$lavoro/wine.txt" 2>&1 &
installatore_pid=$!
pagina "the uninstaller's page" "Disinstallazione di Offertix" "Disinstalla il programma Offertix." \
  "Button: &Disinstalla" "Button: Annulla"
premi_nel '^Disinstallazione di Offertix' Escape
wait "$installatore_pid" 2>/dev/null
installatore_pid=""
"$wineserver" -w >/dev/null 2>&1
verifica "\"Annulla\" leaves the program installed" [ -f "$installata/offertix.exe" ]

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
