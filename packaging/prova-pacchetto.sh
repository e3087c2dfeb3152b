#!/usr/bin/env bash
# Builds the Debian packages (offertix, and offertix-parte, the reader of part files), installs
# them on this machine with dpkg, tries the installed programs, upgrades them, checks them with
# lintian and the desktop data with their validators, and removes them again, also when a step
# fails. Run as root (dpkg); .ci/run calls it.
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
    dpkg_attendendo --purge offertix offertix-parte >/dev/null
    for p in offertix offertix-parte; do
      if [ -e /usr/bin/$p ]; then
        echo "prova-pacchetto: /usr/bin/$p è rimasto dopo la rimozione" >&2
      fi
    done
  fi
  [ -n "$casa" ] && rm -rf "$casa"
}
trap pulisci EXIT

passo "compilazione e pacchetto in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DOFFERTIX_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/offertix_*.deb "$build"/offertix-parte_*.deb
(cd "$build" && cpack -G DEB)
versione=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
pacchetto="$build/offertix_${versione}_$(dpkg --print-architecture).deb"
parte="$build/offertix-parte_${versione}_$(dpkg --print-architecture).deb"
for p in "$pacchetto" "$parte"; do
  [ -f "$p" ] || { echo "prova-pacchetto: manca $p" >&2; exit 1; }
  echo "$(basename "$p"): $(du -k "$p" | cut -f1) KB, installato $(dpkg-deb -f "$p" Installed-Size) KB"
done
dpkg-deb --info "$pacchetto" | sed -n 's/^ Depends: /dipendenze: /p; s/^ Recommends: /raccomandati: /p'

passo "Open CASCADE solo in offertix-parte, che offertix raccomanda"
if dpkg-deb -f "$pacchetto" Depends | grep -q libocct; then
  echo "prova-pacchetto: offertix dipende da Open CASCADE" >&2
  exit 1
fi
dpkg-deb -c "$pacchetto" | grep -q 'usr/bin/offertix-parte$' &&
  { echo "prova-pacchetto: offertix-parte è nel pacchetto offertix" >&2; exit 1; }
dpkg-deb -f "$pacchetto" Recommends | grep -q '^offertix-parte (= '"$versione"')$' ||
  { echo "prova-pacchetto: offertix non raccomanda offertix-parte $versione" >&2; exit 1; }
dpkg-deb -f "$parte" Depends | grep -q libocct-data-exchange ||
  { echo "prova-pacchetto: offertix-parte non dipende da Open CASCADE" >&2; exit 1; }

passo "installazione di offertix da solo con dpkg -i"
installato=1
dpkg_attendendo -i "$pacchetto"
[ ! -e /usr/bin/offertix-parte ] || { echo "prova-pacchetto: offertix-parte installato senza il suo pacchetto" >&2; exit 1; }
passo "installazione di offertix-parte"
dpkg_attendendo -i "$parte"

passo "il modulo del collegamento a FreeCAD, dove il programma lo cerca"
modulo=/usr/lib/offertix/freecad/offertix-freecad.so
[ -f "$modulo" ] || { echo "prova-pacchetto: manca $modulo" >&2; exit 1; }
nm -D --defined-only "$modulo" | grep -q ' offertix_catena_freecad$' ||
  { echo "prova-pacchetto: $modulo non ha offertix_catena_freecad" >&2; exit 1; }

passo "il modulo di stampa, dove il programma lo cerca, con la sua entrata"
modulo=/usr/lib/offertix/stampa/offertix-stampa.so
[ -f "$modulo" ] || { echo "prova-pacchetto: manca $modulo" >&2; exit 1; }
# The name the loader takes (quote/modulostampa.h).
entrata=$(sed -n 's/^#define OFFERTIX_MODULO_STAMPA "\(offertix_[a-z_]*\)"$/\1/p' "$root/quote/modulostampa.h")
[ -n "$entrata" ] || { echo "prova-pacchetto: entrata del modulo di stampa non trovata" >&2; exit 1; }
nm -D --defined-only "$modulo" | grep -q " $entrata\$" ||
  { echo "prova-pacchetto: $modulo non ha $entrata" >&2; exit 1; }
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

passo "ogni programma risponde a --help e --version"
for p in offertix offertix-import offertix-parte offertix-trasferisci; do
  /usr/bin/$p --help >"$build/aiuto.txt" 2>&1 ||
    { echo "prova-pacchetto: $p --help non esce con 0" >&2; cat "$build/aiuto.txt" >&2; exit 1; }
  grep -qi "^uso: $p" "$build/aiuto.txt" || { echo "prova-pacchetto: $p --help non dà l'uso" >&2; exit 1; }
  scritta=$(/usr/bin/$p --version)
  case "$scritta" in
    "Offertix $versione" | "$p $versione") echo "$scritta" ;;
    *) echo "prova-pacchetto: $p --version: $scritta" >&2; exit 1 ;;
  esac
done

passo "le pagine di manuale, come le mostra man"
for p in offertix offertix-import offertix-parte offertix-trasferisci; do
  pagina=/usr/share/man/man1/$p.1.gz
  [ -f "$pagina" ] || { echo "prova-pacchetto: manca $pagina" >&2; exit 1; }
  avvisi=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$pagina" 2>&1 >/dev/null)
  [ -z "$avvisi" ] || { echo "prova-pacchetto: $pagina: $avvisi" >&2; exit 1; }
  testo=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$pagina" 2>/dev/null | col -b)
  grep -q -- "--version" <<<"$testo" && grep -q -- "--help" <<<"$testo" ||
    { echo "prova-pacchetto: $pagina non descrive --version e --help" >&2; exit 1; }
done
# A connection string is shown as the user types it, words apart.
for p in offertix-import offertix-trasferisci; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l /usr/share/man/man1/$p.1.gz 2>/dev/null | col -b |
    grep -q '"host=server dbname=offertix user=mario"' ||
    { echo "prova-pacchetto: $p.1 non mostra la stringa di collegamento intera" >&2; exit 1; }
done

passo "primo avvio del programma installato, con una HOME nuova"
casa=$(mktemp -d /tmp/offertix-casa-XXXXXX)
(cd "$casa" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$casa" QT_QPA_PLATFORM=offscreen \
  OFFERTIX_ESCI_DOPO_AVVIO=1 timeout 120 /usr/bin/offertix)
archivio="$casa/.local/share/Offertix/Offertix.mdb"
[ -f "$archivio" ] || { echo "prova-pacchetto: $archivio non è stato creato" >&2; find "$casa" >&2; exit 1; }
[ "$(head -c 15 "$archivio")" = "SQLite format 3" ] || { echo "prova-pacchetto: $archivio non è un database" >&2; exit 1; }
[ ! -e /usr/bin/Offertix.mdb ] || { echo "prova-pacchetto: database creato in /usr/bin" >&2; exit 1; }
echo "database creato: ${archivio#"$casa"/}"

passo "il ponte FreeCAD si installa dal pacchetto, come collegamento alla sua copia"
# A copy left by an earlier version of the installer gives way to the link.
mkdir -p "$casa/.local/share/FreeCAD/Mod/OffertixBridge"
echo "# vecchia copia" >"$casa/.local/share/FreeCAD/Mod/OffertixBridge/InitGui.py"
uscita=$(cd "$casa" && env -u XDG_DATA_HOME HOME="$casa" /usr/share/offertix/installa-bridge-freecad.sh)
echo "$uscita"
ponte=$(sed -n 's/^Ponte Offertix installato in //p' <<<"$uscita")
copia=/usr/share/offertix/freecad/OffertixBridge
[ -L "$ponte" ] && [ "$(readlink -f "$ponte")" = "$copia" ] ||
  { echo "prova-pacchetto: $ponte non è un collegamento a $copia" >&2; ls -la "$ponte" >&2; exit 1; }
[ -f "$ponte/InitGui.py" ] && [ -f "$ponte/offertix_ponte.py" ] && ! grep -q "vecchia copia" "$ponte/InitGui.py" ||
  { echo "prova-pacchetto: il ponte non si legge attraverso il collegamento" >&2; exit 1; }

passo "aggiornamento: il ponte dell'utente è quello della nuova versione"
nuova="$build/aggiornamento"
rm -rf "$nuova"
mkdir -p "$nuova"
dpkg-deb -R "$pacchetto" "$nuova/offertix"
sed -i "s/^Version: .*/Version: ${versione}.1/; s/offertix-parte (= $versione)/offertix-parte (>= $versione)/" \
  "$nuova/offertix/DEBIAN/control"
echo "# versione ${versione}.1" >>"$nuova/offertix/usr/share/offertix/freecad/OffertixBridge/offertix_ponte.py"
dpkg-deb --root-owner-group -b "$nuova/offertix" "$nuova/offertix_${versione}.1.deb" >/dev/null
dpkg_attendendo -i "$nuova/offertix_${versione}.1.deb" >/dev/null
grep -q "^# versione ${versione}.1$" "$ponte/offertix_ponte.py" ||
  { echo "prova-pacchetto: dopo l'aggiornamento il ponte dell'utente è rimasto il vecchio" >&2; exit 1; }
dpkg_attendendo -i "$pacchetto" >/dev/null

passo "lintian --pedantic"
# Errors fail the check; every other tag is printed (docs/pacchetto.md lists those left, with
# the reason).
lintian --pedantic --fail-on error --display-info "$pacchetto" "$parte"

passo "appstreamcli validate, desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/org.offertix.offertix.metainfo.xml
desktop-file-validate /usr/share/applications/org.offertix.offertix.desktop

passo "rimozione: il ponte dell'utente non si carica più"
dpkg_attendendo --purge offertix offertix-parte >/dev/null
installato=0
[ -L "$ponte" ] && [ ! -e "$ponte" ] ||
  { echo "prova-pacchetto: dopo la rimozione $ponte è ancora un ponte che FreeCAD caricherebbe" >&2; exit 1; }
for p in offertix offertix-parte; do
  [ ! -e /usr/bin/$p ] || { echo "prova-pacchetto: /usr/bin/$p è rimasto dopo la rimozione" >&2; exit 1; }
done

echo "prova-pacchetto: tutto in ordine"
