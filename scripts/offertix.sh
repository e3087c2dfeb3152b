#!/usr/bin/env bash
# Installs what the build needs (only what is missing), builds incrementally,
# then starts the program or runs the whole test suite.
#   scripts/offertix.sh avvia      build and start Offertix
#   scripts/offertix.sh test       build and run every test through CTest, beside a throw-away
#                                  PostgreSQL server for the tests labelled "server"
#   scripts/offertix.sh test-asan  the same in build-asan/, everything built with AddressSanitizer
#                                  and UndefinedBehaviorSanitizer; any report fails it
#   scripts/offertix.sh windows    the Windows program and its installer, cross-built with mingw-w64
#                                  against a Qt built once from Debian's sources (docs/windows.md)
#   scripts/offertix.sh test-windows  the same, then its tests under wine
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build"
build_asan="$root/build-asan"

pacchetti=(cmake g++ make pkg-config qt6-base-dev libqt6sql6-sqlite libgl-dev fonts-dejavu-core
  fonts-liberation2 libbenchmark-dev
  # fontconfig, whose set-up the program starts beside its own
  libfontconfig-dev
  # SQLite's C API: the register window's list, the benchmarks' bare scan, the full-disk simulation
  libsqlite3-dev
  # reading the Access files of the program Offertix replaces
  mdbtools-dev
  # mdb-export: the reference beside which the import's benchmark times the import
  mdbtools
  # the CAD link's tests: FreeCAD for the bridge, and the Solid Edge chain cross-compiled
  # for Windows and run under wine
  freecad-python3 g++-mingw-w64-x86-64 wine64
  # the Debian package (packaging/prova-pacchetto.sh): dpkg-shlibdeps for its dependencies,
  # lintian on it, the validators of its AppStream data and desktop entry
  dpkg-dev lintian appstream desktop-file-utils
  # makensis, for the test of the Windows installer's script
  nsis
  # the shop's logo in SVG on the quote; the quote's tests read the PDF back with pdftotext & co.
  qt6-svg-dev poppler-utils

  # the register's Excel export
  libxlsxwriter-dev
  # the export tests read the written .xlsx back with a real reader
  python3-openpyxl

  # the fuzz targets (fuzz/esegui.sh): clang with its libFuzzer runtime, xxd to show a crashing input
  clang libclang-rt-14-dev libfuzzer-14-dev xxd

  # part files (STEP, IGES, BREP) read through Open CASCADE; its CMake targets need TBB
  libocct-data-exchange-dev libtbb-dev

  # the register on a shop's PostgreSQL server: Qt's driver, libpq for connection strings and the
  # benchmarks' bare client, and the throw-away server the tests run against
  libqt6sql6-psql libpq-dev postgresql
  # the Italian session the tests also run in (it_IT.UTF-8, made below when missing)
  locales)

# The Windows build's own: Debian's source packages of Qt, SQLite, PostgreSQL and libxlsxwriter
# (apt-get source, dpkg-dev), what their builds need, mingw-w64 with zlib, wine and NSIS; for
# its tests an Xvfb, xdotool and xwininfo to drive the installed program, ImageMagick for its
# screenshot, sqlite3 to read its register, poppler-utils to read its PDF.
pacchetti_windows=(dpkg-dev ninja-build cmake make tcl bison flex g++-mingw-w64-x86-64
  libz-mingw-w64-dev binutils-mingw-w64-x86-64 wine64 nsis xvfb x11-utils xdotool imagemagick
  sqlite3 poppler-utils fonts-liberation2 fonts-dejavu-core qt6-base-dev qt6-base-dev-tools)

come_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

installa_mancanti_windows() {
  local mancanti=()
  for p in "${pacchetti_windows[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || mancanti+=("$p")
  done
  if [ ${#mancanti[@]} -gt 0 ]; then
    echo "Installo: ${mancanti[*]}"
    come_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    come_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${mancanti[@]}"
  fi
}

installa_mancanti() {
  local mancanti=()
  for p in "${pacchetti[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || mancanti+=("$p")
  done
  if [ ${#mancanti[@]} -gt 0 ]; then
    echo "Installo: ${mancanti[*]}"
    come_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    come_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${mancanti[@]}"
  fi
  # An Italian session, as the shops' estimators use it: the tests that read back what the
  # program writes run in it as well as in C.
  if ! locale -a 2>/dev/null | grep -qix 'it_IT\.utf-\?8'; then
    echo "Genero la localizzazione it_IT.UTF-8"
    come_root localedef -i it_IT -c -f UTF-8 -A /usr/share/locale/locale.alias it_IT.UTF-8
  fi
}

compila() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$build" --parallel "$(nproc)"
}

# The benchmarks are run by hand, never by CTest: the sanitized build leaves them out.
compila_asan() {
  if [ ! -f "$build_asan/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build_asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOFFERTIX_SANITIZERS=ON \
      -DOFFERTIX_BENCH=OFF
  fi
  cmake --build "$build_asan" --parallel "$(nproc)"
}

case "${1:-}" in
  avvia)
    installa_mancanti
    compila
    exec "$build/app/offertix"
    ;;
  test)
    installa_mancanti
    compila
    cd "$build"
    # The tests labelled "server" need a PostgreSQL server: a throw-away one is made around the
    # run and removed after it (scripts/postgres-prova.sh).
    "$root/scripts/postgres-prova.sh" ctest --output-on-failure --parallel "$(nproc)"
    ;;
  test-asan)
    installa_mancanti
    compila_asan
    # Every sanitizer report, of a test or of a program a test starts, lands in this folder.
    rapporti="$build_asan/sanitizer"
    rm -rf "$rapporti"
    mkdir -p "$rapporti"
    cd "$build_asan"
    esito=0
    "$root/scripts/postgres-prova.sh" ctest --output-on-failure --parallel "$(nproc)" || esito=$?
    if compgen -G "$rapporti/*" >/dev/null; then
      echo "Rapporti dei sanitizer:" >&2
      for r in "$rapporti"/*; do
        echo "== $r" >&2
        cat "$r" >&2
      done
      esito=1
    fi
    exit "$esito"
    ;;
  windows)
    installa_mancanti_windows
    exec "$root/scripts/windows.sh" installatore
    ;;
  test-windows)
    installa_mancanti_windows
    exec "$root/scripts/windows.sh" test
    ;;
  *)
    echo "uso: $0 avvia|test|test-asan|windows|test-windows" >&2
    exit 2
    ;;
esac
