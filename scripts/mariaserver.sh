#!/usr/bin/env bash
# A private MariaDB server for the tests of the accounting component: its own data folder in
# /tmp, a Unix socket there and no network, stopped by fixora_maria_stop. Exports
# FIXORA_TEST_MARIADB with the connection string the tests use (user root over the socket,
# no password). A server that cannot be found or started is a failure (return 1, with the
# reason), never a run without it.

fixora_maria_log() {
  [ -f "$1" ] && tail -n 20 "$1" | sed 's/^/    /'
  return 0
}

fixora_maria_start() {
  unset FIXORA_TEST_MARIADB
  local bin
  for bin in mariadbd mariadb-install-db mariadb-admin; do
    if ! command -v "$bin" >/dev/null && [ ! -x "/usr/sbin/$bin" ]; then
      echo "ERRORE: MariaDB non trovato ($bin mancante): installa il pacchetto mariadb-server." >&2
      return 1
    fi
  done
  local server
  server=$(command -v mariadbd || echo /usr/sbin/mariadbd)
  if ! FIXORA_MARIA_DIR=$(mktemp -d /tmp/fixora-maria.XXXXXX); then
    echo "ERRORE: impossibile creare la cartella del server MariaDB di prova in /tmp." >&2
    return 1
  fi
  # As root the server runs as the mysql user, which must own the folder; otherwise as the
  # invoking user.
  local user
  user=$(id -un)
  if [ "$(id -u)" -eq 0 ]; then
    user=mysql
    chmod 755 "$FIXORA_MARIA_DIR"
    if ! chown mysql: "$FIXORA_MARIA_DIR"; then
      echo "ERRORE: la cartella $FIXORA_MARIA_DIR non può passare all'utente mysql (esiste l'utente?)." >&2
      rm -rf "$FIXORA_MARIA_DIR"; unset FIXORA_MARIA_DIR
      return 1
    fi
  fi
  local dir=$FIXORA_MARIA_DIR
  if ! mariadb-install-db --no-defaults --user="$user" --datadir="$dir/data" --auth-root-authentication-method=normal \
    --skip-test-db >"$dir/install.log" 2>&1; then
    echo "ERRORE: mariadb-install-db non è riuscito a creare il database del server MariaDB di prova:" >&2
    fixora_maria_log "$dir/install.log" >&2
    rm -rf "$dir"; unset FIXORA_MARIA_DIR
    return 1
  fi
  "$server" --no-defaults --user="$user" --datadir="$dir/data" --socket="$dir/mysqld.sock" \
    --pid-file="$dir/mysqld.pid" --skip-networking --log-error="$dir/server.log" \
    --innodb-buffer-pool-size=64M --innodb-log-file-size=16M --innodb-flush-log-at-trx-commit=0 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci >/dev/null 2>&1 &
  FIXORA_MARIA_PID=$!
  # Ready when the server answers on its socket; a server that dies stops the wait at once.
  local tries=0
  until mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -u root ping >/dev/null 2>&1; do
    tries=$((tries + 1))
    if ! kill -0 "$FIXORA_MARIA_PID" 2>/dev/null || [ "$tries" -gt 600 ]; then
      echo "ERRORE: il server MariaDB di prova non si è avviato:" >&2
      fixora_maria_log "$dir/server.log" >&2
      kill "$FIXORA_MARIA_PID" 2>/dev/null || true
      wait "$FIXORA_MARIA_PID" 2>/dev/null || true
      rm -rf "$dir"; unset FIXORA_MARIA_DIR FIXORA_MARIA_PID
      return 1
    fi
    sleep 0.1
  done
  export FIXORA_MARIA_DIR FIXORA_MARIA_PID
  export FIXORA_TEST_MARIADB="Provider=MariaDB;Socket=$dir/mysqld.sock;Database=mysql;User ID=root"
  echo "Server MariaDB di prova avviato ($dir)"
}

fixora_maria_stop() {
  [ -n "${FIXORA_MARIA_DIR:-}" ] || return 0
  mariadb-admin --no-defaults --socket="$FIXORA_MARIA_DIR/mysqld.sock" -u root shutdown >/dev/null 2>&1 \
    || kill "${FIXORA_MARIA_PID:-0}" 2>/dev/null || true
  wait "${FIXORA_MARIA_PID:-0}" 2>/dev/null || true
  rm -rf "$FIXORA_MARIA_DIR"
  unset FIXORA_MARIA_DIR FIXORA_MARIA_PID FIXORA_TEST_MARIADB
}
