#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them all and prints one table (Markdown): each figure
# beside its physical reference measured in the same run, pair by pair, the median of the
# pairs' ratios with its spread, the target and whether it is met.
#   bench/esegui.sh
#   OFFERTIX_BENCH_MODELLI=1000,10000 bench/esegui.sh      smaller registers only
#   OFFERTIX_BENCH_COPPIE=25 bench/esegui.sh               pairs per paired figure (median; 15 at least;
#                                                          three times as many for the start-up)
#   OFFERTIX_BENCH_RIPETIZIONI=3 bench/esegui.sh           repetitions of the register window's figures (5)
#   OFFERTIX_BENCH_STEP=pezzo.step bench/esegui.sh         the STEP file of the part-file reading
#   OFFERTIX_BENCH_COPPIE_STEP=5 bench/esegui.sh           its offertix-parte/Open CASCADE pairs (median; 3,
#                                                          each reading of the 100,100-face file about 100 s)
# The large registers are built on the first run (about ten seconds) and kept in
# build-bench/bench/dati. Exits with 1 when a target is missed.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-bench"
risultati="$build/bench/risultati"

pacchetti=(cmake g++ make pkg-config qt6-base-dev libqt6sql6-sqlite libgl-dev libfontconfig-dev
  fonts-dejavu-core fonts-liberation2
  libbenchmark-dev libsqlite3-dev qt6-svg-dev libxlsxwriter-dev libocct-data-exchange-dev libtbb-dev
  # the Access import: libmdb to build it, mdb-export as its reference
  mdbtools-dev mdbtools
  # the register on a server: Qt's driver, libpq for the bare client, a throw-away server
  libqt6sql6-psql libpq-dev postgresql)
mancanti=()
for p in "${pacchetti[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || mancanti+=("$p")
done
if [ ${#mancanti[@]} -gt 0 ]; then
  echo "Installo: ${mancanti[*]}" >&2
  radice=()
  [ "$(id -u)" -eq 0 ] || radice=(sudo)
  "${radice[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
  "${radice[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${mancanti[@]}" >&2
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DOFFERTIX_BENCH=ON >&2
cmake --build "$build" --parallel "$(( $(nproc) < 4 ? $(nproc) : 4 ))" >&2

mkdir -p "$risultati"
rm -f "$risultati"/*.json
export QT_QPA_PLATFORM=offscreen
# Google Benchmark and the reports write numbers with a point.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
export OFFERTIX_BENCH_DATI="$build/bench/dati"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
ripetizioni="${OFFERTIX_BENCH_RIPETIZIONI:-5}"

esegui() {
  local nome=$1
  shift
  echo "Eseguo $nome ..." >&2
  "$build/bench/$nome" --benchmark_out="$risultati/$nome.json" --benchmark_out_format=json \
    --benchmark_color=false "$@" \
    >"$risultati/$nome.txt" 2>&1 || {
    echo "$nome non è riuscito: vedi $risultati/$nome.txt" >&2
    return 1
  }
}

coppie="${OFFERTIX_BENCH_COPPIE:-15}"
export OFFERTIX_BENCH_COPPIE="$coppie" # the CAD benchmarks read it too
if [ "$coppie" -lt 15 ]; then
  echo "OFFERTIX_BENCH_COPPIE: at least 15 pairs" >&2
  exit 2
fi
esito=0
tabella="$risultati/tabella.md"
: >"$tabella"
# Paired programs print their rows themselves; a missed target makes them exit with 1.
righe() {
  local nome=$1
  shift
  echo "Eseguo $nome ..." >&2
  "$build/bench/$nome" "$@" >>"$tabella" || esito=1
}

# A start-up pair takes a few tens of milliseconds, and the machine's own load comes and goes
# over seconds: three times the pairs, taken in rounds over every register size, so that the
# figures spread over half a minute.
righe bench_avvio --coppie "$(( coppie * 3 ))"
righe bench_archivio --coppie "$coppie"
# What a user feels of a sheet's row: the sheet opened from the main window's button to its
# first paint, beside a bare Qt window of its own controls reading the same row.
righe bench_foglio --coppie "$coppie"

ripeti=(--benchmark_repetitions="$ripetizioni" --benchmark_report_aggregates_only=true)
# Its two figures are a few milliseconds each: their repetitions alternate, so both meet the same load.
esegui bench_offerta "${ripeti[@]}" --benchmark_enable_random_interleaving=true
esegui bench_elenco "${ripeti[@]}"

# The CAD bridge's benchmark, when this build has it; its row says n/d otherwise.
cad=()
for nome in bench_freecad bench_cad; do
  if [ -x "$build/bench/$nome" ]; then
    if esegui "$nome"; then
      cad=("$risultati/$nome.json")
    fi
    break
  fi
done

# The part-file reading's benchmark (OFFERTIX_BENCH_STEP names the STEP file to read).
parte=()
if [ -x "$build/bench/bench_parte" ] && esegui bench_parte; then
  parte=("$risultati/bench_parte.json")
fi

# A quick quote's reading of a part beside a bare Open CASCADE split and measure of the same
# file: its row, printed by the benchmark itself.
if [ -x "$build/bench/bench_rapido" ]; then
  righe bench_rapido --coppie "$coppie"
fi

# The CAD rows (tail: without the table's head, which is printed once below).
"$build/bench/tabella_prestazioni" "${cad[@]:-/dev/null/nessuno}" "${parte[@]}" >"$risultati/cad.md" || esito=1
tail -n +3 "$risultati/cad.md" >>"$tabella"
# The quote's PDF beside a bare QPdfWriter: its row, printed by the benchmark itself.
# (Console colours, should the library still print them, are taken out first.)
sed 's/\x1b\[[0-9;]*m//g' "$risultati/bench_offerta.txt" >"$risultati/offerta.md"
grep -h '^| Quote' "$risultati/offerta.md" >>"$tabella" || esito=1
grep -q '^| Quote.*| ok |$' "$risultati/offerta.md" || esito=1
# The Access import of a 10,000-model file beside mdb-export of the same six tables, as whole
# processes run in turn.
righe bench_importazione --coppie "$coppie"
# "Effetto delle tariffe" on 100,000 models that one changed rate all moves, beside the bare reads
# of the same rows and one recomputation each (a pair is about half a minute).
righe bench_tariffe --coppie "$coppie"
"$build/bench/tabella_prestazioni" --elenco "$risultati/bench_elenco.json" >"$risultati/elenco.md" || esito=1

modello=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
memoria=$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)
echo
echo "Machine: $(nproc) CPUs, ${modello:-unknown CPU}, $memoria RAM, $(uname -sr); load average at the end:" \
  "$(cut -d' ' -f1-3 /proc/loadavg). Release build, Qt platform \`$QT_QPA_PLATFORM\`. Paired rows: the median" \
  "of $coppie pairs' ratios (of $(( coppie * 3 )) for the start-up), program and reference run in turn (which goes first alternating), the spread as" \
  "the interquartile range, then the lowest and highest pair."
echo
echo "| Measure | Models | Offertix | Reference | Ratio | Target | Met |"
echo "|---|--:|--:|---|--:|---|---|"
cat "$tabella"
echo
echo "The register window (median of $ripetizioni repetitions, not paired):"
echo
cat "$risultati/elenco.md"
# ---- The register on a PostgreSQL server (bench_server) ------------------------------------
# Each store operation and the start-up beside a bare libpq client, on a throw-away server made
# for this run (scripts/postgres-prova.sh), when PostgreSQL is installed; left out otherwise.
if [ -x "$build/bench/bench_server" ] && ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  echo "Eseguo bench_server ..." >&2
  echo
  echo "The register on a PostgreSQL server:"
  echo
  "$root/scripts/postgres-prova.sh" "$build/bench/bench_server" || esito=1
  # The sheet's opening on the server, beside the same bare window reading the same row there
  # (the main table's columns).
  echo "Eseguo bench_foglio --server ..." >&2
  echo
  echo "| Measure | Models | Offertix | Reference | Ratio | Target | Met |"
  echo "|---|--:|--:|---|--:|---|---|"
  "$root/scripts/postgres-prova.sh" "$build/bench/bench_foglio" --server --coppie "$coppie" || esito=1
else
  echo "bench_server: nessun server PostgreSQL (pacchetto postgresql), riga non misurata" >&2
fi
# ---- end of the server's block ---------------------------------------------------------------
exit "$esito"
