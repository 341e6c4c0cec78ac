#!/usr/bin/env bash
# A private PostgreSQL 15 server for the tests: initdb into a temporary folder,
# listening only on a Unix socket there, stopped by fixora_pg_stop.
# Exports FIXORA_TEST_PG with the connection string the tests use. A server that cannot be
# found or started is a failure (return 1, with the reason), never a run without PostgreSQL:
# only FIXORA_TEST_SQLITE_ONLY=1 leaves the server out, and then this file is not used.

fixora_pg_bin() {
  local d
  for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && { echo "$d"; return 0; }
  done
  return 1
}

fixora_pg_as() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# The last lines of a log, indented, after a failure.
fixora_pg_log() {
  [ -f "$1" ] && tail -n 20 "$1" | sed 's/^/    /'
  return 0
}

fixora_pg_start() {
  unset FIXORA_TEST_PG
  local bin
  if ! bin=$(fixora_pg_bin); then
    echo "ERRORE: PostgreSQL non trovato (nessun initdb/pg_ctl in /usr/lib/postgresql/*/bin)." >&2
    echo "  Installa il pacchetto postgresql, oppure esegui i soli test su SQLite con FIXORA_TEST_SQLITE_ONLY=1." >&2
    return 1
  fi
  if ! FIXORA_PG_DIR=$(mktemp -d /tmp/fixora-pg.XXXXXX); then
    echo "ERRORE: impossibile creare la cartella del server PostgreSQL di prova in /tmp." >&2
    return 1
  fi
  if [ "$(id -u)" -eq 0 ] && ! chown postgres: "$FIXORA_PG_DIR"; then
    echo "ERRORE: la cartella $FIXORA_PG_DIR non può passare all'utente postgres (esiste l'utente?)." >&2
    rm -rf "$FIXORA_PG_DIR"; unset FIXORA_PG_DIR
    return 1
  fi
  local port=$((20000 + RANDOM % 20000))
  if ! fixora_pg_as "$bin/initdb" -D "$FIXORA_PG_DIR/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
    >"$FIXORA_PG_DIR/initdb.log" 2>&1; then
    echo "ERRORE: initdb non è riuscito a creare il database del server PostgreSQL di prova:" >&2
    fixora_pg_log "$FIXORA_PG_DIR/initdb.log" >&2
    rm -rf "$FIXORA_PG_DIR"; unset FIXORA_PG_DIR
    return 1
  fi
  if ! fixora_pg_as "$bin/pg_ctl" -D "$FIXORA_PG_DIR/data" -l "$FIXORA_PG_DIR/server.log" -w \
    -o "-c listen_addresses='' -k $FIXORA_PG_DIR -p $port -c max_connections=200 -c fsync=off" start \
    >"$FIXORA_PG_DIR/pg_ctl.log" 2>&1; then
    echo "ERRORE: il server PostgreSQL di prova non si è avviato (pg_ctl start):" >&2
    fixora_pg_log "$FIXORA_PG_DIR/pg_ctl.log" >&2
    fixora_pg_log "$FIXORA_PG_DIR/server.log" >&2
    fixora_pg_as "$bin/pg_ctl" -D "$FIXORA_PG_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$FIXORA_PG_DIR"; unset FIXORA_PG_DIR
    return 1
  fi
  export FIXORA_PG_DIR
  export FIXORA_PG_BIN="$bin"
  export FIXORA_TEST_PG="Provider=PostgreSQL;Host=$FIXORA_PG_DIR;Port=$port;Database=postgres;User ID=postgres"
  echo "Server PostgreSQL di prova avviato ($FIXORA_PG_DIR, porta $port)"
}

fixora_pg_stop() {
  [ -n "${FIXORA_PG_DIR:-}" ] || return 0
  fixora_pg_as "$FIXORA_PG_BIN/pg_ctl" -D "$FIXORA_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$FIXORA_PG_DIR"
  unset FIXORA_PG_DIR FIXORA_TEST_PG
}
