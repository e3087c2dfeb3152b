#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with dpkg, tries the installed
# program, checks the package with lintian and its desktop data with their validators, and
# removes the package again, also when a step fails. Run as root (dpkg); .ci/run calls it.
#   packaging/prova-pacchetto.sh            build in build-pacchetto/ (Release, no tests)
# The installed program is started headless with a throw-away HOME; OFFERTIX_ESCI_DOPO_AVVIO
# makes it end as soon as its main window is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-pacchetto"

if [ "$(id -u)" -ne 0 ]; then
  echo "prova-pacchetto: serve root, per installare il pacchetto con dpkg" >&2
  exit 1
fi
# A package someone installed on purpose is not ours to replace, except on a CI machine.
if dpkg-query -W -f='${Status}' offertix 2>/dev/null | grep -q 'install ok installed' && [ "${CI:-}" != true ]; then
  echo "prova-pacchetto: offertix è già installato su questa macchina; rimuoverlo prima (dpkg -r offertix)" >&2
  exit 1
fi

passo() { echo "== $*"; }

# dpkg refuses at once while another dpkg or apt holds its lock: wait for it.
dpkg_attendendo() {
  local uscita tentativo
  for tentativo in $(seq 1 120); do
    uscita=$(dpkg "$@" 2>&1) && { echo "$uscita"; return 0; }
    if ! grep -q "lock" <<<"$uscita"; then
      echo "$uscita" >&2
      return 1
    fi
    sleep 5
  done
  echo "$uscita" >&2
  return 1
}

casa=""
installato=0
pulisci() {
  set +e
  if [ "$installato" -eq 1 ]; then
    passo "rimozione del pacchetto"
    dpkg_attendendo --purge offertix >/dev/null
    if [ -e /usr/bin/offertix ]; then
      echo "prova-pacchetto: /usr/bin/offertix è rimasto dopo la rimozione" >&2
    fi
  fi
  [ -n "$casa" ] && rm -rf "$casa"
}
trap pulisci EXIT

passo "compilazione e pacchetto in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DOFFERTIX_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/offertix_*.deb
(cd "$build" && cpack -G DEB)
versione=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
pacchetto="$build/offertix_${versione}_$(dpkg --print-architecture).deb"
[ -f "$pacchetto" ] || { echo "prova-pacchetto: manca $pacchetto" >&2; exit 1; }
dpkg-deb --info "$pacchetto" | sed -n 's/^ Depends: /dipendenze: /p'

passo "installazione con dpkg -i"
installato=1
dpkg_attendendo -i "$pacchetto"

passo "il modulo del collegamento a FreeCAD, dove il programma lo cerca"
modulo=/usr/lib/offertix/freecad/offertix-freecad.so
[ -f "$modulo" ] || { echo "prova-pacchetto: manca $modulo" >&2; exit 1; }
nm -D --defined-only "$modulo" | grep -q ' offertix_catena_freecad$' ||
  { echo "prova-pacchetto: $modulo non ha offertix_catena_freecad" >&2; exit 1; }

passo "il modulo di stampa, dove il programma lo cerca, con ogni sua funzione"
modulo=/usr/lib/offertix/stampa/offertix-stampa.so
[ -f "$modulo" ] || { echo "prova-pacchetto: manca $modulo" >&2; exit 1; }
# The names the loader takes (quote/modulostampa.h).
funzioni=$(sed -n 's/^ *X([^,]*, \(offertix_[a-z_]*\),.*/\1/p' "$root/quote/modulostampa.h")
[ "$(wc -w <<<"$funzioni")" -ge 9 ] || { echo "prova-pacchetto: funzioni del modulo di stampa non trovate" >&2; exit 1; }
for f in $funzioni; do
  nm -D --defined-only "$modulo" | grep -q " $f\$" ||
    { echo "prova-pacchetto: $modulo non ha $f" >&2; exit 1; }
done
# The installed program does not link the libraries the module holds.
if ldd /usr/bin/offertix | grep -E 'libQt6(PrintSupport|Svg)\.so'; then
  echo "prova-pacchetto: /usr/bin/offertix è collegato a Qt PrintSupport o Qt SVG" >&2
  exit 1
fi

passo "/usr/bin/offertix --version"
scritta=$(/usr/bin/offertix --version)
echo "$scritta"
[ "$scritta" = "Offertix $versione" ] || { echo "prova-pacchetto: versione inattesa: $scritta" >&2; exit 1; }
esito=0
/usr/bin/offertix --opzione-sconosciuta 2>"$build/uso.txt" >/dev/null || esito=$?
[ "$esito" -eq 2 ] && grep -q "^Uso: offertix" "$build/uso.txt" ||
  { echo "prova-pacchetto: un'opzione sconosciuta deve dare l'uso e lo stato 2 (stato $esito)" >&2; exit 1; }

passo "primo avvio del programma installato, con una HOME nuova"
casa=$(mktemp -d /tmp/offertix-casa-XXXXXX)
(cd "$casa" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$casa" QT_QPA_PLATFORM=offscreen \
  OFFERTIX_ESCI_DOPO_AVVIO=1 timeout 120 /usr/bin/offertix)
archivio="$casa/.local/share/Offertix/Offertix.mdb"
[ -f "$archivio" ] || { echo "prova-pacchetto: $archivio non è stato creato" >&2; find "$casa" >&2; exit 1; }
[ "$(head -c 15 "$archivio")" = "SQLite format 3" ] || { echo "prova-pacchetto: $archivio non è un database" >&2; exit 1; }
[ ! -e /usr/bin/Offertix.mdb ] || { echo "prova-pacchetto: database creato in /usr/bin" >&2; exit 1; }
echo "database creato: ${archivio#"$casa"/}"

passo "il ponte FreeCAD si installa dal pacchetto"
uscita=$(cd "$casa" && env -u XDG_DATA_HOME HOME="$casa" /usr/share/offertix/installa-bridge-freecad.sh)
echo "$uscita"
ponte=$(sed -n 's/^Ponte Offertix installato in //p' <<<"$uscita")
[ -f "$ponte/InitGui.py" ] && [ -f "$ponte/offertix_ponte.py" ] ||
  { echo "prova-pacchetto: il ponte non è stato copiato" >&2; exit 1; }

passo "lintian"
# Errors fail the check; warnings are printed (docs/pacchetto.md lists those left, with the reason).
lintian --fail-on error --display-info "$pacchetto"

passo "appstreamcli validate, desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/org.offertix.offertix.metainfo.xml
desktop-file-validate /usr/share/applications/org.offertix.offertix.desktop

echo "prova-pacchetto: tutto in ordine"
