#!/usr/bin/env bash
# The Solid Edge chain, cross-compiled for Windows, against a stand-in Solid Edge under wine.
#   prova.sh PROVASOLIDEDGE.exe SERVERFINTO.exe
# Runs every scenario of provasolidedge, each stand-in server started before its scenario and
# stopped after it, and checks the lines the chain wrote to the debugger output: exactly the
# failed attempts the scenario expects, in order. Wine gets a prefix of its own in a temporary
# folder, no display, and of its debug output only the channel that carries those lines (a
# program's OutputDebugString comes out as `warn:seh:OutputDebugStringA "..."`); at the end
# every process started here is stopped by its id, then that prefix's wineserver, and the
# folder goes. Exits 77 (skipped) when the programs or wine64 are missing.
set -u

cliente=${1:-}
server=${2:-}

salta() {
  echo "skipped: $1"
  exit 77
}

[ -f "$cliente" ] && [ -f "$server" ] ||
  salta "the cross-compiled programs are missing (g++-mingw-w64-x86-64 was not installed at configure time)"
# Debian's wine64 keeps its launcher out of PATH unless the wine package is installed too.
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || { [ -x /usr/lib/wine/wineserver ] && wineserver=/usr/lib/wine/wineserver; }
[ -n "$wine" ] && [ -n "$wineserver" ] || salta "wine64 is not installed"

lavoro=$(mktemp -d "${TMPDIR:-/tmp}/provasolidedge.XXXXXX")
export WINEPREFIX="$lavoro/wine" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs, no desktop menu entries written into the user's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# Bounds that only keep a broken wine from holding up the whole run; never a measurement.
attesa_avvio=600 # tenths of a second for a server to register, or to end
limite_cliente=300

server_pid=""

ferma_server() {
  [ -n "$server_pid" ] || return 0
  exec 3>&- # its input closes: it revokes its registration and ends
  for ((i = 0; i < attesa_avvio; i++)); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$server_pid" 2>/dev/null && kill -KILL "$server_pid" # only if it is stuck
  wait "$server_pid"
  local esito=$?
  server_pid=""
  return $esito
}

pulisci() {
  ferma_server >/dev/null 2>&1
  "$wineserver" -k >/dev/null 2>&1
  "$wineserver" -w >/dev/null 2>&1
  rm -rf "$lavoro"
}
trap pulisci EXIT
trap 'exit 1' INT TERM HUP

avvia_server() {
  rm -f "$lavoro/ingresso"
  mkfifo "$lavoro/ingresso"
  "$wine" "$server" "$@" <"$lavoro/ingresso" >"$lavoro/server.txt" 2>&1 &
  server_pid=$!
  exec 3>"$lavoro/ingresso"
  for ((i = 0; i < attesa_avvio; i++)); do
    grep -q '^pronto' "$lavoro/server.txt" && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the stand-in server did not register:"
  sed 's/^/  /' "$lavoro/server.txt"
  return 1
}

riuscite=0
fallite=0

esito() {
  if [ "$1" -eq 0 ]; then
    riuscite=$((riuscite + 1))
    echo "PASS $2"
  else
    fallite=$((fallite + 1))
    echo "FAIL $2"
  fi
}

# The chain's debugger lines in a client's output, without their common beginning.
linee_debugger() {
  sed -n 's/^.*:warn:seh:OutputDebugStringA "Offertix: Solid Edge, \(.*\)\\n"$/\1/p' "$1"
}

# scenario NAME EXPECTED-DEBUGGER-LINES [SERVER ARGUMENTS...|-]: "-" runs it with no server at
# all. The expected lines are one per failed attempt, newline-separated, "" for none.
scenario() {
  local nome=$1
  local attese=$2
  shift 2
  local con_server=1
  if [ "${1:-}" = "-" ]; then
    con_server=0
    shift
  fi
  echo "== $nome"
  if [ $con_server -eq 1 ] && ! avvia_server "$@"; then
    ferma_server >/dev/null 2>&1
    esito 1 "$nome"
    return
  fi
  WINEDEBUG=-all,warn+seh timeout -k 10 "$limite_cliente" "$wine" "$cliente" "$nome" 3>&- \
    >"$lavoro/cliente.txt" 2>&1
  local riuscito=$?
  grep -v ':warn:seh:' "$lavoro/cliente.txt" | sed 's/^/  /'
  local scritte
  scritte=$(linee_debugger "$lavoro/cliente.txt")
  if [ "$scritte" = "$attese" ]; then
    echo "  ok: debugger lines as expected ($([ -n "$attese" ] && wc -l <<<"$attese" || echo none))"
  else
    echo "  FALLITA: debugger lines"
    diff <(printf '%s\n' "$attese") <(printf '%s\n' "$scritte") | sed 's/^/    /'
    riuscito=1
  fi
  if [ $con_server -eq 1 ]; then
    ferma_server
    local fermato=$?
    sed 's/^/  server: /' "$lavoro/server.txt"
    if [ $fermato -ne 0 ] || ! grep -q '^fine:' "$lavoro/server.txt"; then
      echo "  the stand-in server did not end cleanly"
      riuscito=1
    fi
  fi
  esito $riuscito "$nome"
}

# The HRESULTs of the lines: 0x8002000E DISP_E_BADPARAMCOUNT, 0x80020003 DISP_E_MEMBERNOTFOUND,
# 0x80020006 DISP_E_UNKNOWNNAME, 0x80020009 DISP_E_EXCEPTION, 0x800401F3 CO_E_CLASSSTRING,
# 0x800401E3 MK_E_UNAVAILABLE. Each reading (volume, then surface) starts from the attach.
scenario filtro "" -
scenario assente "SolidEdge.Application: 0x800401F3
SolidEdge.Application: 0x800401F3" -
scenario normale "" --forma argomento
scenario collezione "Models(1): 0x8002000E
Models(1): 0x8002000E
Faces(1): 0x8002000E" --forma collezione
scenario solo-item "Models(1): 0x8002000E
Models.<default>(1): 0x80020003
Models(1): 0x8002000E
Models.<default>(1): 0x80020003
Faces(1): 0x8002000E
Faces.<default>(1): 0x80020003" --forma solo-item
scenario ignora "Models(1).Body: 0x80020006
Models(1).Body: 0x80020006" --forma ignora
scenario faccia3 "Area: 0x80020009" --area-guasta 3
scenario vuoto "ActiveDocument: 0x80020009
ActiveDocument: 0x80020009" --senza-documento
scenario spento "SolidEdge.Application: 0x800401E3
SolidEdge.Application: 0x800401E3" -

echo "solidedge: $riuscite passed, $fallite failed"
[ $fallite -eq 0 ]
