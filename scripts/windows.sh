#!/usr/bin/env bash
# The Windows program built here, cross-compiled with mingw-w64 against the Qt and the libraries
# scripts/windows-librerie.sh builds once into its cache, and tried under wine64.
#   scripts/windows.sh compila       the libraries when missing, then build-windows/
#   scripts/windows.sh test          compila, then every test under wine (CTest)
#   scripts/windows.sh installatore  compila, then the installer: build-windows/Offertix-*-win64.exe
# The tests run on a wine prefix of their own (build-windows/wine) and an Xvfb display of their
# own where one is needed; both are stopped at the end.
set -euo pipefail

radice=$(cd "$(dirname "$0")/.." && pwd)
build="${OFFERTIX_BUILD_WINDOWS:-$radice/build-windows}"
host=x86_64-w64-mingw32
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

prefisso=$("$radice/scripts/windows-librerie.sh")
export WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

compila() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    # The fonts shipped are Debian's Liberation Sans (Arial's widths).
    mkdir -p "$build/caratteri"
    cp /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf "$build/caratteri/"
    cmake -S "$radice" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$prefisso/lib/cmake/Qt6/qt.toolchain.cmake" \
      -DQT_CHAINLOAD_TOOLCHAIN_FILE="$prefisso/mingw.cmake" \
      -DCMAKE_PREFIX_PATH="$prefisso" -DCMAKE_FIND_ROOT_PATH="$prefisso;/usr/$host" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" -DOFFERTIX_SQLITE_DI_SISTEMA=ON \
      -DOFFERTIX_PREFISSO_WINDOWS="$prefisso" -DOFFERTIX_BENCH=OFF \
      -DOFFERTIX_CARATTERI="$build/caratteri"
  fi
  cmake --build "$build" --parallel "${OFFERTIX_JOBS:-$(nproc)}"
}

prepara_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot -i >/dev/null 2>&1 || true
    "$wineserver" -w
  fi
}

case "${1:-}" in
  compila)
    compila
    ;;
  test)
    compila
    prepara_wine
    # The installed program's test needs an X display: an Xvfb of our own unless one is given.
    xvfb_pid=""
    if [ -z "${DISPLAY:-}" ] || ! xwininfo -root >/dev/null 2>&1; then
      export DISPLAY="${OFFERTIX_DISPLAY:-:16}"
      Xvfb "$DISPLAY" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      for ((i = 0; i < 100; i++)); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    trap '"$wineserver" -k >/dev/null 2>&1 || true; [ -z "$xvfb_pid" ] || kill "$xvfb_pid"' EXIT
    cd "$build"
    ctest --output-on-failure --parallel "${OFFERTIX_JOBS:-$(nproc)}"
    ;;
  installatore)
    compila
    (cd "$build" && cpack -G NSIS)
    ls "$build"/Offertix-*-win64.exe
    ;;
  *)
    echo "uso: $0 compila|test|installatore" >&2
    exit 2
    ;;
esac
