#!/usr/bin/env bash
# A private PostgreSQL 15 server for the tests: initdb into a temporary folder,
# listening only on a Unix socket there, stopped by fixora_pg_stop.
# Exports FIXORA_TEST_PG with the connection string the tests use.

fixora_pg_bin() {
  local d
  for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && { echo "$d"; return 0; }
  done
  return 1
}

fixora_pg_as() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

fixora_pg_start() {
  local bin
  bin=$(fixora_pg_bin) || { echo "PostgreSQL non disponibile: i test su PostgreSQL sono saltati"; return 0; }
  FIXORA_PG_DIR=$(mktemp -d /tmp/fixora-pg.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres: "$FIXORA_PG_DIR"
  local port=$((20000 + RANDOM % 20000))
  fixora_pg_as "$bin/initdb" -D "$FIXORA_PG_DIR/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$FIXORA_PG_DIR/initdb.log" 2>&1
  fixora_pg_as "$bin/pg_ctl" -D "$FIXORA_PG_DIR/data" -l "$FIXORA_PG_DIR/server.log" -w \
    -o "-c listen_addresses='' -k $FIXORA_PG_DIR -p $port -c max_connections=200 -c fsync=off" start >/dev/null
  export FIXORA_PG_DIR
  export FIXORA_PG_BIN="$bin"
  export FIXORA_TEST_PG="Provider=PostgreSQL;Host=$FIXORA_PG_DIR;Port=$port;Database=postgres;User ID=postgres"
  echo "Server PostgreSQL di prova avviato ($FIXORA_PG_DIR, porta $port)"
}

fixora_pg_stop() {
  [ -n "${FIXORA_PG_DIR:-}" ] || return 0
  fixora_pg_as "$FIXORA_PG_BIN/pg_ctl" -D "$FIXORA_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$FIXORA_PG_DIR"
}
