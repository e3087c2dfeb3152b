#!/usr/bin/env bash
# Installs what is missing, builds incrementally, then starts the program or runs the whole
# test suite. avvia installs and builds only what the program needs; the tests add their own.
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

# What building and running the program needs: `avvia` installs only these.
pacchetti_programma=(cmake g++ make pkg-config qt6-base-dev libqt6sql6-sqlite libgl-dev fonts-dejavu-core
  fonts-liberation2
  # fontconfig, whose set-up the program starts beside its own
  libfontconfig-dev
  # SQLite's C API: the register window's list
  libsqlite3-dev
  # reading the Access files of the program Offertix replaces
  mdbtools-dev
  # the shop's logo in SVG on the quote, and its printing
  qt6-svg-dev
  # the register's Excel export; minizip (which libxlsxwriter writes with) reads the workbook
  # back to make sure it is whole before it takes the target's name
  libxlsxwriter-dev libminizip-dev
  # part files (STEP, IGES, BREP) read through Open CASCADE; its CMake targets need TBB
  libocct-data-exchange-dev libtbb-dev
  # the register on a shop's PostgreSQL server: Qt's driver, and libpq for connection strings
  libqt6sql6-psql libpq-dev
  # Qt's own dialogs (open, save, print) in Italian
  qt6-translations-l10n)

# What the tests need besides: `test` installs these too.
pacchetti_prove=(
  # the benchmarks, built with the tests so that they keep building; the bare scan's SQLite
  libbenchmark-dev
  # mdb-export: the reference beside which the import is read back and timed
  mdbtools
  # the CAD link's tests: FreeCAD for the bridge, and the Solid Edge chain cross-compiled
  # for Windows and run under wine
  freecad-python3 g++-mingw-w64-x86-64 wine64
  # a virtual display for FreeCAD's GUI, where the selection the bridge reads first exists
  xvfb
  # the Debian package (packaging/prova-pacchetto.sh): dpkg-shlibdeps for its dependencies,
  # lintian on it, the validators of its AppStream data and desktop entry
  dpkg-dev lintian appstream desktop-file-utils
  # makensis, for the test of the Windows installer's script
  nsis
  # the quote's tests read the PDF back with pdftotext & co.
  poppler-utils
  # the export tests read the written .xlsx back with a real reader
  python3-openpyxl
  # the fuzz targets (fuzz/esegui.sh): clang with its libFuzzer runtime, xxd to show a crashing input
  clang libclang-rt-14-dev libfuzzer-14-dev xxd
  # the throw-away PostgreSQL server the tests labelled "server" run against
  postgresql
  # the Italian session the tests also run in (it_IT.UTF-8, made below when missing)
  locales)

# The Windows build's own: Debian's source packages of Qt, SQLite, PostgreSQL and libxlsxwriter
# (apt-get source, dpkg-dev), what their builds need, mingw-w64 with zlib, wine and NSIS; for
# its tests an Xvfb, xdotool and xwininfo to drive the installed program, ImageMagick for its
# screenshot, sqlite3 to read its register, poppler-utils to read its PDF; Qt's Italian
# (qtbase_it.qm from qt6-translations-l10n: the .qm files serve every platform), shipped with it.
pacchetti_windows=(dpkg-dev ninja-build cmake make tcl bison flex g++-mingw-w64-x86-64
  libz-mingw-w64-dev binutils-mingw-w64-x86-64 wine64 nsis xvfb x11-utils xdotool imagemagick
  sqlite3 poppler-utils fonts-liberation2 fonts-dejavu-core qt6-base-dev qt6-base-dev-tools
  qt6-translations-l10n)

come_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the packages named that are missing.
installa_mancanti() {
  local mancanti=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || mancanti+=("$p")
  done
  if [ ${#mancanti[@]} -gt 0 ]; then
    echo "Installo: ${mancanti[*]}"
    come_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    come_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${mancanti[@]}"
  fi
}

installa_per_le_prove() {
  installa_mancanti "${pacchetti_programma[@]}" "${pacchetti_prove[@]}"
  # An Italian session, as the shops' estimators use it: the tests that read back what the
  # program writes run in it as well as in C.
  if ! locale -a 2>/dev/null | grep -qix 'it_IT\.utf-\?8'; then
    echo "Genero la localizzazione it_IT.UTF-8"
    come_root localedef -i it_IT -c -f UTF-8 -A /usr/share/locale/locale.alias it_IT.UTF-8
  fi
}

# The whole build, tests included.
compila() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  elif grep -q '^BUILD_TESTING:BOOL=OFF$' "$build/CMakeCache.txt"; then
    # Made by `avvia`, without the tests.
    cmake -S "$root" -B "$build" -DBUILD_TESTING=ON -DOFFERTIX_BENCH=ON
  fi
  cmake --build "$build" --parallel "$(nproc)"
}

# The program and the helpers it runs, nothing else: the tests and the benchmarks need
# packages of their own.
compila_programma() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DOFFERTIX_BENCH=OFF
  fi
  cmake --build "$build" --parallel "$(nproc)" --target offertix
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
    installa_mancanti "${pacchetti_programma[@]}"
    compila_programma
    exec "$build/app/offertix"
    ;;
  test)
    installa_per_le_prove
    compila
    cd "$build"
    # The tests labelled "server" need a PostgreSQL server: a throw-away one is made around the
    # run and removed after it (scripts/postgres-prova.sh).
    "$root/scripts/postgres-prova.sh" ctest --output-on-failure --parallel "$(nproc)"
    ;;
  test-asan)
    installa_per_le_prove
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
    installa_mancanti "${pacchetti_windows[@]}"
    exec "$root/scripts/windows.sh" installatore
    ;;
  test-windows)
    installa_mancanti "${pacchetti_windows[@]}"
    exec "$root/scripts/windows.sh" test
    ;;
  *)
    echo "uso: $0 avvia|test|test-asan|windows|test-windows" >&2
    exit 2
    ;;
esac
