#!/usr/bin/env bash
# Builds, once, the Windows libraries Offertix links against, from Debian's own source packages
# cross-compiled with mingw-w64: SQLite as sqlite3.dll, libpq.dll, libxlsxwriter.dll with zlib,
# minizip.dll (zlib's own, which reads a written workbook back),
# and Qt's qtbase with its SQLite driver on that same sqlite3.dll and its PostgreSQL driver on
# that libpq. Everything lands in one prefix in a cache outside the source tree, keyed by Qt's
# version and the options below, so later runs and CI on the same machine reuse it.
#   scripts/windows-librerie.sh        prints the prefix, building it first when it is missing
# OFFERTIX_CACHE_WINDOWS moves the cache (default ~/.cache/offertix/windows); OFFERTIX_JOBS_QT
# sets the parallelism of the one-off builds (default 8: the machine is shared).
set -euo pipefail

radice=$(cd "$(dirname "$0")/.." && pwd)
cache="${OFFERTIX_CACHE_WINDOWS:-$HOME/.cache/offertix/windows}"
jobs="${OFFERTIX_JOBS_QT:-8}"
host=x86_64-w64-mingw32

versione_qt=6.4.2
# The features of qtbase: no OpenGL (plain widgets), no ODBC/MySQL, no D-Bus, no tablet events
# (the dfsg tarball lacks the Wacom header); SQLite from sqlite3.dll, PostgreSQL from libpq.dll.
opzioni_qt=(-DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_sql_odbc=OFF
  -DFEATURE_sql_mysql=OFF -DFEATURE_sql_psql=ON -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF
  -DINPUT_opengl=no -DFEATURE_tabletevent=OFF -DFEATURE_system_sqlite=ON)
# The options SQLite is compiled with: those of Debian's libsqlite3 the program or Qt's driver
# rely on.
opzioni_sqlite=(-DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA=1 -DSQLITE_ENABLE_FTS5
  -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_DBSTAT_VTAB)
# Bump when the recipe below changes in a way that changes what it builds.
ricetta=1
chiave="qt${versione_qt}-$(printf '%s\n' "$ricetta" "${opzioni_qt[@]}" "${opzioni_sqlite[@]}" | sha256sum | cut -c1-12)"
prefisso="$cache/$chiave"

# minizip came after the first prefixes were built: a complete prefix without it gets it alone.
if [ -f "$prefisso/.completo" ] && [ -f "$prefisso/bin/minizip.dll" ]; then
  echo "$prefisso"
  exit 0
fi

lavoro="$cache/lavoro-$chiave"
sorgenti="$cache/sorgenti"
mkdir -p "$lavoro" "$sorgenti" "$prefisso"
log() { echo "[windows] $*" >&2; }

# A deb-src list made from the system's own deb entries (same URIs, suites, components), kept
# in a folder of our own: the system's lists and sources stay as they are.
scarica_sorgenti() {
  local apt="$cache/apt"
  mkdir -p "$apt/lists/partial" "$apt/sources.list.d"
  : >"$apt/sources.list"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -n '/^Types:.*\bdeb\b/,/^$/p' "$f" | sed 's/^Types:.*/Types: deb-src/' >>"$apt/sources.list.d/sorgenti.sources"
    echo >>"$apt/sources.list.d/sorgenti.sources"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt/sources.list"
  done
  aptopt=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists")
  if [ -z "$(ls "$apt/lists" | grep -i sources || true)" ]; then
    apt-get "${aptopt[@]}" update -q >&2
  fi
  local p
  for p in "$@"; do
    if ! compgen -G "$sorgenti/$p"_*.dsc >/dev/null; then
      log "sorgente di $p"
      (cd "$sorgenti" && apt-get "${aptopt[@]}" source -q "$p" >&2)
    fi
  done
}

scarica_sorgenti sqlite3 qt6-base postgresql-15 libxlsxwriter zlib
cartella() { find "$sorgenti" -maxdepth 1 -type d -name "$1-*" | sort | tail -1; }

# The same compilers for every library, the posix thread model (std::thread, as Qt expects).
toolchain="$prefisso/mingw.cmake"
cat >"$toolchain" <<FINE
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$host "$prefisso")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees only what was built for Windows, at every configure (not the host's .pc files).
set(ENV{PKG_CONFIG_LIBDIR} "$prefisso/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
FINE
mkdir -p "$prefisso/bin" "$prefisso/lib" "$prefisso/include"

# SQLite: the amalgamation made by the source's own build (tcl), compiled as sqlite3.dll.
if [ ! -f "$prefisso/bin/sqlite3.dll" ]; then
  log "SQLite"
  s="$lavoro/sqlite"
  rm -rf "$s"; mkdir -p "$s"
  (cd "$s" && "$(cartella sqlite3)/configure" -q >&2 && make -s sqlite3.c >&2)
  $host-gcc-posix -O2 -shared -o "$prefisso/bin/sqlite3.dll" "$s/sqlite3.c" \
    "${opzioni_sqlite[@]}" \
    "-DSQLITE_API=__declspec(dllexport)" -Wl,--out-implib,"$prefisso/lib/libsqlite3.dll.a"
  cp "$s/sqlite3.h" "$s/sqlite3ext.h" "$prefisso/include/"
fi

# libpq, for the register on a PostgreSQL server and Qt's driver for it: only the client
# library and the headers it needs.
if [ ! -f "$prefisso/bin/libpq.dll" ]; then
  log "libpq"
  p="$lavoro/postgresql"
  rm -rf "$p"; cp -a "$(cartella postgresql-15)" "$p"
  (cd "$p" && ./configure -q --host=$host CC=$host-gcc-posix --prefix="$prefisso" \
      --without-readline --without-zlib --without-icu --without-openssl >&2 &&
    make -s -C src/include >&2 && make -s -C src/common -j"$jobs" >&2 &&
    make -s -C src/port -j"$jobs" >&2 && make -s -C src/interfaces/libpq -j"$jobs" >&2 &&
    make -s -C src/include install >&2 && make -s -C src/interfaces/libpq install >&2)
fi

# libxlsxwriter with zlib from mingw-w64's package (zlib1.dll ships beside it); numbers are
# written without the C library's locale.
if [ ! -f "$prefisso/bin/libxlsxwriter.dll" ]; then
  log "libxlsxwriter"
  x="$lavoro/xlsxwriter"
  rm -rf "$x"
  cmake -S "$(cartella libxlsxwriter)" -B "$x" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefisso" -DBUILD_SHARED_LIBS=ON \
    -DUSE_DTOA_LIBRARY=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF >&2
  cmake --build "$x" -j"$jobs" >&2
  cmake --install "$x" >&2
  cp /usr/$host/lib/zlib1.dll "$prefisso/bin/"
  # The name the program loads it by, as MSVC's build of it is called.
  cp "$prefisso/bin/libxlsxwriter.dll" "$prefisso/bin/xlsxwriter.dll"
fi

# minizip from zlib's source (contrib/minizip, as Debian builds libminizip1), on mingw-w64's
# zlib: the export reads each workbook back through it before the workbook takes its name.
if [ ! -f "$prefisso/bin/minizip.dll" ]; then
  log "minizip"
  mz="$(cartella zlib)/contrib/minizip"
  mkdir -p "$prefisso/include/minizip" "$prefisso/lib" "$prefisso/bin"
  $host-gcc-posix -O2 -shared -o "$prefisso/bin/minizip.dll" "$mz/ioapi.c" "$mz/iowin32.c" \
    "$mz/unzip.c" "$mz/zip.c" "$mz/mztools.c" -I"$mz" -lz \
    -Wl,--out-implib,"$prefisso/lib/libminizip.dll.a" >&2
  cp "$mz"/{unzip.h,zip.h,ioapi.h,iowin32.h,mztools.h,crypt.h} "$prefisso/include/minizip/"
  [ -f "$prefisso/bin/zlib1.dll" ] || cp /usr/$host/lib/zlib1.dll "$prefisso/bin/"
fi

# qtbase. Debian's host tools (moc, rcc, uic) do the generating.
if [ ! -f "$prefisso/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  log "Qt $versione_qt (qtbase): una volta sola, alcuni minuti"
  q="$lavoro/qtbase"
  mkdir -p "$q"
  cmake -S "$(cartella qt6-base)" -B "$q" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefisso" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DSQLite3_INCLUDE_DIR="$prefisso/include" -DSQLite3_LIBRARY="$prefisso/lib/libsqlite3.dll.a" \
    -DPostgreSQL_INCLUDE_DIR="$prefisso/include" -DPostgreSQL_LIBRARY="$prefisso/lib/libpq.a" \
    -DPostgreSQL_TYPE_INCLUDE_DIR="$(dirname "$(find "$prefisso/include" -path "*/server/catalog/pg_type.h")")/.." \
    "${opzioni_qt[@]}" >&2
  cmake --build "$q" --parallel "$jobs" >&2
  cmake --install "$q" >&2
fi

# The compiler's runtime beside Qt, so that one folder serves every program built against it.
cp /usr/lib/gcc/$host/*-posix/libstdc++-6.dll /usr/lib/gcc/$host/*-posix/libgcc_s_seh-1.dll \
  /usr/$host/lib/libwinpthread-1.dll "$prefisso/bin/"
rm -rf "$lavoro"
touch "$prefisso/.completo"
echo "$prefisso"
