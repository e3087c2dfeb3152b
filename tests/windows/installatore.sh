#!/usr/bin/env bash
# The Windows installer's settings (packaging/windows.cmake) through CPack's NSIS generator and
# Debian's makensis, over a folder of stand-in files laid out as `cmake --install` lays out the
# Windows program; then the installer itself, silent, under wine64: the files land in the
# chosen folder, the Start menu gets "Offertix" pointing at offertix.exe, and the uninstaller
# takes both away again.
#   installatore.sh SOURCE-DIR CMAKE CPACK
# Everything happens in a temporary folder (wine gets a prefix of its own there), removed at the
# end with that prefix's wineserver stopped.
set -u

sorgenti=$1
cmake=$2
cpack=$3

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

command -v makensis >/dev/null || { echo "FALLITA: makensis is missing (Debian package nsis)"; exit 1; }
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || { [ -x /usr/lib/wine/wineserver ] && wineserver=/usr/lib/wine/wineserver; }
[ -n "$wine" ] && [ -n "$wineserver" ] || { echo "FALLITA: wine64 is missing"; exit 1; }
# The package rules' icon is not needed here: any icon NSIS accepts stands in for it.
icona=/usr/share/nsis/Contrib/Graphics/Icons/nsis3-install.ico
[ -f "$icona" ] || { echo "FALLITA: NSIS's icons are missing ($icona)"; exit 1; }

lavoro=$(mktemp -d "${TMPDIR:-/tmp}/installatore.XXXXXX")
export WINEPREFIX="$lavoro/wine" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
pulisci() {
  "$wineserver" -k >/dev/null 2>&1
  "$wineserver" -w >/dev/null 2>&1
  rm -rf "$lavoro"
}
trap pulisci EXIT
trap 'exit 1' INT TERM HUP

# The Windows program's install rules (cmake/InstallaWindows.cmake) in a project of stand-ins
# cross-compiled with mingw-w64: two small programs named as the real ones, a Qt whose
# windeployqt only writes stand-in libraries and notes its arguments, a folder of fonts.
progetto="$lavoro/progetto"
qt="$lavoro/qt con spazio"
mkdir -p "$progetto" "$qt/bin" "$lavoro/caratteri"
echo "stand-in font" >"$lavoro/caratteri/LiberationSans-Regular.ttf"
echo "stand-in font" >"$lavoro/caratteri/LiberationSans-Bold.ttf"
cat >"$qt/bin/windeployqt" <<'FINE'
#!/usr/bin/env bash
# windeployqt --option... --dir FOLDER PROGRAM...: the libraries and plugins the programs need.
printf '%s\n' "$@" >"$(dirname "$0")/argomenti.txt"
cartella=""
programmi=()
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) cartella=$2; shift 2 ;;
    --*) shift ;;
    *) programmi+=("$1"); shift ;;
  esac
done
[ -d "$cartella" ] && [ ${#programmi[@]} -gt 0 ] || exit 1
for p in "${programmi[@]}"; do [ -f "$p" ] || { echo "windeployqt: no $p" >&2; exit 1; }; done
mkdir -p "$cartella/platforms" "$cartella/sqldrivers"
for f in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Sql.dll platforms/qwindows.dll sqldrivers/qsqlite.dll; do
  echo "stand-in for $f" >"$cartella/$f"
done
FINE
chmod +x "$qt/bin/windeployqt"
echo 'int main() { return 0; }' >"$progetto/finto.cpp"
cat >"$progetto/CMakeLists.txt" <<FINE
cmake_minimum_required(VERSION 3.25)
project(Offertix VERSION 0.1 LANGUAGES CXX)
include("$sorgenti/packaging/windows.cmake")
add_executable(Qt6::qmake IMPORTED)
set_target_properties(Qt6::qmake PROPERTIES IMPORTED_LOCATION "$qt/bin/qmake.exe")
add_executable(offertix WIN32 finto.cpp)
add_executable(offertix-import finto.cpp)
target_link_options(offertix PRIVATE -static)
target_link_options(offertix-import PRIVATE -static)
include("$sorgenti/cmake/InstallaWindows.cmake")
include(CPack)
FINE

mingw=$(command -v x86_64-w64-mingw32-g++ || true)
[ -n "$mingw" ] || { echo "FALLITA: x86_64-w64-mingw32-g++ is missing (g++-mingw-w64-x86-64)"; exit 1; }
"$cmake" -S "$progetto" -B "$progetto/build" -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER="$mingw" \
  -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres -DCMAKE_BUILD_TYPE=Release \
  -DOFFERTIX_ICONA_WINDOWS="$icona" -DOFFERTIX_CARATTERI="$lavoro/caratteri" >"$lavoro/cmake.txt" 2>&1 &&
  "$cmake" --build "$progetto/build" >>"$lavoro/cmake.txt" 2>&1 ||
  { sed 's/^/  /' "$lavoro/cmake.txt"; echo "FALLITA: the stand-in project does not build"; exit 1; }
verifica "the executable carries the icon as a resource" \
  bash -c 'x86_64-w64-mingw32-objdump -h "$1" | grep -q "\.rsrc"' - "$progetto/build/offertix.exe"

# cmake --install into a folder whose path has a blank, as "Program Files" has.
cartella="$lavoro/con spazio/Offertix"
"$cmake" --install "$progetto/build" --prefix "$cartella" >"$lavoro/install.txt" 2>&1
verifica "cmake --install ends with 0" [ $? -eq 0 ]
for f in offertix.exe offertix-import.exe Qt6Core.dll Qt6Widgets.dll platforms/qwindows.dll \
  sqldrivers/qsqlite.dll fonts/LiberationSans-Regular.ttf fonts/LiberationSans-Bold.ttf \
  translations/qtbase_it.qm copyright.txt; do
  verifica "cmake --install gives $f" [ -f "$cartella/$f" ]
done
verifica "windeployqt is given both programs, whole" \
  bash -c 'grep -qxF "$2/offertix.exe" "$1" && grep -qxF "$2/offertix-import.exe" "$1"' - \
  "$qt/bin/argomenti.txt" "$cartella"
verifica "windeployqt deploys into the folder" grep -qxF "$cartella" "$qt/bin/argomenti.txt"
file_finti=(offertix.exe offertix-import.exe Qt6Core.dll Qt6Sql.dll platforms/qwindows.dll
  sqldrivers/qsqlite.dll fonts/LiberationSans-Regular.ttf translations/qtbase_it.qm)

(cd "$progetto/build" && "$cpack" -G NSIS) >"$lavoro/cpack.txt" 2>&1
esito=$?
verifica "makensis accepts the installer's script" [ $esito -eq 0 ]
[ $esito -eq 0 ] || { sed 's/^/  /' "$lavoro/cpack.txt"; find "$progetto/build" -name 'NSISOutput.log' -exec tail -20 {} \;; exit 1; }
installatore=$(find "$progetto/build" -maxdepth 1 -name 'Offertix-*-win64.exe' | head -1)
verifica "the installer is Offertix-0.1-win64.exe" [ "$(basename "$installatore")" = Offertix-0.1-win64.exe ]
script=$(find "$progetto/build/_CPack_Packages" -name project.nsi | head -1)
verifica "the installer is a 64-bit program" grep -q '^Target amd64-unicode' "$script"
verifica "the installer and uninstaller carry the icon" \
  bash -c 'grep -qF "!define MUI_ICON \"$2\"" "$1" && grep -qF "!define MUI_UNICON \"$2\"" "$1"' - "$script" "$icona"
verifica "the Start-menu entry Offertix starts offertix.exe" \
  grep -qF 'CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Offertix.lnk" "$INSTDIR\.\offertix.exe"' "$script"
# The installer speaks Italian alone: NSIS's Italian is its only language, and none of the
# English words of CPack's own script is left (the "already installed" question among them).
verifica "the installer's only language is Italian" \
  bash -c '[ "$(grep -c "^ *!insertmacro MUI_LANGUAGE" "$1")" = 1 ] && grep -qx " *!insertmacro MUI_LANGUAGE \"Italian\"" "$1"' - "$script"
for inglese in "is already installed" "Uninstall failed" "Install Options" "Uninstall.lnk" \
  "Set install registry entry" "Nullsoft"; do
  verifica "no English in the installer's script: \"$inglese\"" bash -c '! grep -qF "$2" "$1"' - "$script" "$inglese"
done
verifica "no licence page (CPack's would be its English placeholder)" bash -c '! grep -q "MUI_PAGE_LICENSE" "$1"' - "$script"
verifica "the \"already installed\" question is Italian" \
  grep -qF 'LangString TestoGiaInstallato ${LANG_ITALIAN} "Offertix è già installato.' "$script"

# The installer, silent, into Program Files as an administrator's installation does.
timeout -k 10 300 "$wine" "$installatore" /S >"$lavoro/wine.txt" 2>&1
verifica "the silent installation ends with 0" [ $? -eq 0 ]
installata="$WINEPREFIX/drive_c/Program Files/Offertix"
for f in "${file_finti[@]}" Uninstall.exe; do
  verifica "installed: $f" [ -f "$installata/$f" ]
done
verifica "installed files are the folder's" cmp -s "$installata/offertix.exe" "$progetto/build/offertix.exe"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Offertix"
verifica "the Start menu has Offertix" [ -f "$menu/Offertix.lnk" ]
verifica "the Start menu has \"Disinstalla Offertix\"" [ -f "$menu/Disinstalla Offertix.lnk" ]
# A shell link holds its target's path; NSIS writes it in the system's code page.
verifica "the entry points at the installed offertix.exe" \
  grep -aqF 'C:\Program Files\Offertix\offertix.exe' "$menu/Offertix.lnk"
verifica "the register is not made by the installer" [ ! -e "$installata/Offertix.mdb" ]

# The uninstaller copies itself away and runs from there: wait until every process of the
# prefix has ended before looking.
timeout -k 10 300 "$wine" "$installata/Uninstall.exe" /S >>"$lavoro/wine.txt" 2>&1
verifica "the silent uninstallation ends with 0" [ $? -eq 0 ]
timeout -k 10 300 "$wineserver" -w
verifica "uninstalled: the program" [ ! -e "$installata/offertix.exe" ]
verifica "uninstalled: the SQLite driver" [ ! -e "$installata/sqldrivers/qsqlite.dll" ]
verifica "uninstalled: the Start-menu entry" [ ! -e "$menu/Offertix.lnk" ]
verifica "uninstalled: the uninstaller's Start-menu entry" [ ! -e "$menu/Disinstalla Offertix.lnk" ]

echo "installatore: $fallite failed"
[ $fallite -eq 0 ]
