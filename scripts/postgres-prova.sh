#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL server, made for it and removed after it.
#   scripts/postgres-prova.sh COMMAND [ARG...]
# The cluster lives in a fresh temporary folder owned by the unprivileged "postgres" user (initdb
# and pg_ctl refuse root), listens only on a Unix socket in that folder (no TCP port) and trusts
# the operating system's user name (peer). The command sees
#   OFFERTIX_PROVA_PG       the libpq connection string of an empty database owned by the caller
#   OFFERTIX_PROVA_PG_DATI  the cluster's data folder (tests restart or kill the server with it)
#   OFFERTIX_PROVA_PG_BIN   the folder of pg_ctl and the other server programs
#   OFFERTIX_PROVA_PG_UTENTE the OS user that runs the server (postgres when called as root)
# and its exit status is this script's. The cluster is stopped and removed on every exit path,
# a failed or interrupted command included. Each run makes its own cluster: runs never share one.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "uso: $0 COMANDO [ARGOMENTI...]" >&2
  exit 2
fi

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "postgres-prova: manca il server PostgreSQL (pacchetto postgresql)" >&2
  exit 1
fi
utente_os=$(id -un)
# The server's own user when run as root; otherwise the caller runs the server itself.
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "postgres-prova: manca l'utente postgres (pacchetto postgresql)" >&2
    exit 1
  fi
  come_server() { runuser -u postgres -- "$@"; }
  proprietario=postgres
else
  come_server() { "$@"; }
  proprietario=$utente_os
fi

dir=$(mktemp -d /tmp/offertix-pg.XXXXXX)
chmod 0755 "$dir"
fine() {
  set +e
  if [ -f "$dir/data/postmaster.pid" ]; then
    come_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1
  fi
  rm -rf "$dir"
}
trap fine EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$dir/sock"
chown "$proprietario": "$dir" "$dir/sock"
chmod 0700 "$dir/sock"

come_server "$bin/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 --auth-local=peer \
  --auth-host=reject --no-sync >"$dir/initdb.log" 2>&1 || {
  cat "$dir/initdb.log" >&2
  exit 1
}
cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$dir/sock'
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
if ! come_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 start >/dev/null; then
  cat "$dir/server.log" >&2
  exit 1
fi

# The caller's role and an empty database it owns. Peer authentication maps the OS user to the
# role of the same name, and postgres is the superuser initdb made.
psql_() { come_server "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -U postgres -d postgres "$@"; }
if [ "$utente_os" != postgres ]; then
  psql_ -c "CREATE ROLE \"$utente_os\" LOGIN"
fi
psql_ -c "CREATE DATABASE offertix_prova OWNER \"$utente_os\""

export OFFERTIX_PROVA_PG="host=$dir/sock dbname=offertix_prova user=$utente_os"
export OFFERTIX_PROVA_PG_DATI="$dir/data"
export OFFERTIX_PROVA_PG_BIN="$bin"
export OFFERTIX_PROVA_PG_UTENTE="$proprietario"

# In the background and waited for, so that a signal reaches the trap at once.
"$@" &
figlio=$!
esito=0
wait "$figlio" || esito=$?
exit "$esito"
