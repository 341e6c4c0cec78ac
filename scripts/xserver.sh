#!/usr/bin/env bash
# A private X server with a window manager for the tests that need a real desktop (the
# stacking, focus and title bars of the windows): Xvfb on a display number of its own, no
# network, and openbox with its default configuration and theme, stopped by fixora_x_stop.
# Exports FIXORA_TEST_DISPLAY with the display the tests open. A server or window manager that
# cannot be found or started is a failure (return 1, with the reason), never a run without it.

fixora_x_log() {
  [ -f "$1" ] && tail -n 20 "$1" | sed 's/^/    /'
  return 0
}

# Kills what fixora_x_start started, by the ids it kept, and removes its folder.
fixora_x_cleanup() {
  local pid
  for pid in ${FIXORA_X_WM_PID:-} ${FIXORA_X_PID:-}; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "${FIXORA_X_DIR:-}" ] && rm -rf "$FIXORA_X_DIR"
  unset FIXORA_X_DIR FIXORA_X_PID FIXORA_X_WM_PID FIXORA_TEST_DISPLAY
}

fixora_x_start() {
  unset FIXORA_TEST_DISPLAY
  local bin
  for bin in Xvfb openbox xprop; do
    if ! command -v "$bin" >/dev/null; then
      echo "ERRORE: $bin non trovato: installa i pacchetti xvfb, openbox e x11-utils." >&2
      return 1
    fi
  done
  if ! FIXORA_X_DIR=$(mktemp -d /tmp/fixora-x.XXXXXX); then
    echo "ERRORE: impossibile creare la cartella del server X di prova in /tmp." >&2
    return 1
  fi
  local dir=$FIXORA_X_DIR
  # The server writes its display number on the pipe once it takes connections; a server
  # that ends before closes the pipe, and the read stops at once.
  mkfifo "$dir/display"
  Xvfb -displayfd 3 -screen 0 1366x768x24 -dpi 96 -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  FIXORA_X_PID=$!
  local numero=""
  read -r -t 60 numero <"$dir/display" || true
  if [ -z "$numero" ]; then
    echo "ERRORE: il server X di prova (Xvfb) non si è avviato:" >&2
    fixora_x_log "$dir/xvfb.log" >&2
    fixora_x_cleanup
    return 1
  fi
  local display=":$numero"
  # The default configuration and theme, whatever the user's own: no configuration folder
  # but an empty one of its own.
  mkdir -p "$dir/config"
  DISPLAY=$display XDG_CONFIG_HOME="$dir/config" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  FIXORA_X_WM_PID=$!
  # Ready when the root window names the window manager's check window (EWMH), which it
  # sets once it manages the screen; a manager that ends stops the wait at once.
  local tries=0
  until DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'; do
    tries=$((tries + 1))
    if ! kill -0 "$FIXORA_X_WM_PID" 2>/dev/null || [ "$tries" -gt 600 ]; then
      echo "ERRORE: il window manager di prova (openbox) non si è avviato:" >&2
      fixora_x_log "$dir/openbox.log" >&2
      fixora_x_cleanup
      return 1
    fi
    sleep 0.1
  done
  export FIXORA_X_DIR FIXORA_X_PID FIXORA_X_WM_PID
  export FIXORA_TEST_DISPLAY=$display
  echo "Server X di prova avviato (display $display, openbox)"
}

fixora_x_stop() {
  [ -n "${FIXORA_X_DIR:-}" ] || return 0
  fixora_x_cleanup
}
