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
    # The fonts shipped are Debian's Liberation Sans.
    cmake -S "$radice" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$prefisso/lib/cmake/Qt6/qt.toolchain.cmake" \
      -DQT_CHAINLOAD_TOOLCHAIN_FILE="$prefisso/mingw.cmake" \
      -DCMAKE_PREFIX_PATH="$prefisso" -DCMAKE_FIND_ROOT_PATH="$prefisso;/usr/$host" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" -DOFFERTIX_SQLITE_DI_SISTEMA=ON \
      -DOFFERTIX_PREFISSO_WINDOWS="$prefisso" -DOFFERTIX_BENCH=OFF \
      -DOFFERTIX_CARATTERI=/usr/share/fonts/truetype/liberation2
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
    trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
    cd "$build"
    ctest --output-on-failure --parallel "${OFFERTIX_JOBS:-$(nproc)}"
    ;;
  installatore)
    compila
    cmake --build "$build" --target installatore-windows
    ;;
  *)
    echo "uso: $0 compila|test|installatore" >&2
    exit 2
    ;;
esac
