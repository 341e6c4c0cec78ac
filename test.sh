#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (ASan + UBSan), starts a private
# PostgreSQL server, a MariaDB server and an X server with a window manager, and runs every
# test on both engines, leaks detected. A server that cannot be started fails the run;
# FIXORA_TEST_SQLITE_ONLY=1 runs SQLite alone (the X server still starts).
# Arguments go to ctest (-R <regex>, ...); FIXORA_JOBS=N caps the build and the tests.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh
fixora_install_packages
fixora_build build/test -DCMAKE_BUILD_TYPE=Debug -DFIXORA_SANITIZE=ON -DFIXORA_WERROR=ON
export QT_QPA_PLATFORM=offscreen
# The leak checker's record of the dynamic TLS blocks (intercepted __tls_get_addr) holds bogus
# ranges with this glibc: its tracer, scanning one, crashes after the tests. Without it the
# checker still scans every thread's stack, static TLS and the heap.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS="suppressions=$PWD/testsupport/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The servers started, stopped in reverse order however the run ends.
fermate=()
ferma_server() {
  local f
  for f in "${fermate[@]}"; do "$f"; done
}
trap ferma_server EXIT

sqlite_only=0
if [ "${FIXORA_TEST_SQLITE_ONLY:-}" = 1 ]; then
  sqlite_only=1
  unset FIXORA_TEST_PG
  echo "FIXORA_TEST_SQLITE_ONLY=1: i test girano sul solo SQLite, senza PostgreSQL."
else
  . scripts/pgserver.sh
  if ! fixora_pg_start; then
    echo "ERRORE: senza il server PostgreSQL di prova i test non partono." >&2
    echo "  Per i soli test su SQLite: FIXORA_TEST_SQLITE_ONLY=1 ./test.sh" >&2
    exit 1
  fi
  fermate=(fixora_pg_stop "${fermate[@]}")
fi

# The private MariaDB server of the accounting component, beside PostgreSQL.
if [ "$sqlite_only" = 0 ]; then
  . scripts/mariaserver.sh
  if ! fixora_maria_start; then
    echo "ERRORE: senza il server MariaDB di prova i test della contabilità non partono." >&2
    exit 1
  fi
  fermate=(fixora_maria_stop "${fermate[@]}")
fi

# The private X server with its window manager, on which the windows' desktop tests run
# (label "desktop"); every other test stays on Qt's offscreen platform.
. scripts/xserver.sh
if ! fixora_x_start; then
  echo "ERRORE: senza il server X di prova e il suo window manager i test delle finestre sul desktop non partono." >&2
  exit 1
fi
fermate=(fixora_x_stop "${fermate[@]}")

# The tests' temporary folders (installations, SQLite databases, copies) in memory where the
# system has a memory file system: each commit of SQLite syncs its file, which on a disk
# another build is writing to waited many times what the statement took. A TMPDIR of the
# caller's own stays. Set once the servers run: they run as their own users, and keep theirs.
# A small one (a container's 64 MB) would fill up: at least 2 GB free, or the disk's stays.
shm_libero_kb=$(df --output=avail -k /dev/shm 2>/dev/null | tail -n 1 | tr -d ' ' || true)
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && [ "${shm_libero_kb:-0}" -ge 2097152 ] 2>/dev/null \
  && temporanei=$(mktemp -d /dev/shm/fixora-test.XXXXXX); then
  export TMPDIR=$temporanei
  rimuovi_temporanei() { rm -rf "$temporanei"; }
  fermate=(rimuovi_temporanei "${fermate[@]}")
fi

# Without arguments every test program runs whole, once (label "programma"); with arguments
# (-R <regex>, ...) ctest picks among the single cases (label "caso"), named as gtest names
# them (Engines/Suite.Case/SQLite).
if [ $# -eq 0 ]; then
  scelta=(-L '^programma$')
  export FIXORA_SOLO_PROGRAMMI=1
else
  scelta=(-L '^caso$')
fi
log=$(mktemp /tmp/fixora-ctest.XXXXXX)
rm -rf build/test/risultati
rc=0
# The jobs at once, which the tests' busy machine (testsupport/CaricoCpu.h) takes as its processors.
export FIXORA_TEST_JOBS=$(fixora_jobs 1536)
(cd build/test && ctest --output-on-failure --parallel "$FIXORA_TEST_JOBS" --timeout 600 "${scelta[@]}" "$@") | tee "$log" || rc=$?

# The tests of the PostgreSQL engine are named ".../PostgreSQL" (EngineParamName): in the
# programs' reports a case that completed ran; of single cases, a result line of ctest that
# is not a skip.
if [ $# -eq 0 ]; then
  pg_run=$(cat build/test/risultati/*.xml 2>/dev/null | grep -oE '<testcase name="[^"]*/PostgreSQL"[^>]*result="completed"' \
    | wc -l)
else
  pg_run=$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: [^ ]+/PostgreSQL \.* *' "$log" \
    | grep -cvE '\*\*\*(Skipped|Not Run)|Disabled' || true)
fi
rm -f "$log"
# And the benchmarks' cases on PostgreSQL that ran without an error, from their reports.
pg_bench=$(python3 - build/test/risultati/*.json <<'EOF' 2>/dev/null || echo 0
import json, sys
n = 0
for f in sys.argv[1:]:
    try:
        runs = json.load(open(f))["benchmarks"]
    except (OSError, ValueError, KeyError):
        continue
    n += sum(1 for r in runs if "PostgreSQL" in r["name"] and r.get("run_type") == "iteration" and not r.get("error_occurred"))
print(n)
EOF
)
pg_run=$((pg_run + pg_bench))
if [ "$sqlite_only" = 1 ]; then
  echo "Test su PostgreSQL eseguiti: 0 (solo SQLite, come chiesto)"
else
  echo "Test su PostgreSQL eseguiti: $pg_run"
  if [ "$pg_run" -eq 0 ]; then
    echo "ERRORE: nessun test su PostgreSQL è stato eseguito: il server di prova non è stato usato." >&2
    [ "$rc" -eq 0 ] && rc=1
  fi
fi

# The fuzz targets (libFuzzer under clang, AddressSanitizer, the standard library's
# assertions), each for a bounded time over its corpus in fuzz/corpus/<target>: a crash fails
# the run and leaves its input in build/fuzz/crash-<target>-*; once mended, that input goes
# into the corpus as a regression case. FIXORA_FUZZ_SECONDS sets the time of each target
# (20 by default; 0 leaves the fuzzing out).
fuzz_seconds=${FIXORA_FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" != 0 ]; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DFIXORA_FUZZ=ON -DFIXORA_PCH=OFF -DFIXORA_WERROR=ON -DFIXORA_TESTS=OFF -DFIXORA_BENCH=OFF \
    "-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link,address" \
    "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address -D_GLIBCXX_ASSERTIONS" >/dev/null
  cmake --build build/fuzz --target fixora_fuzz --parallel "$(fixora_jobs 1536)"
  # The targets run side by side, as many at once as there are jobs (the servers' own
  # background jobs are not waited for), each for its own seconds; each writes its outcome
  # beside its log.
  fuzz_jobs=$(fixora_jobs 2048)
  fuzz_targets=(jet letture riga_avvio csv risposte_web)
  fuzz_uno() {
    local target=$1 nuovi esito=0
    nuovi=$(mktemp -d /tmp/fixora-fuzz.XXXXXX)
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 "build/fuzz/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" \
      -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="build/fuzz/crash-$target-" "$nuovi" "fuzz/corpus/$target" 2> "build/fuzz/$target.log" || esito=$?
    rm -rf "$nuovi"
    echo "$esito" > "build/fuzz/$target.esito"
  }
  fuzz_pids=()
  for target in "${fuzz_targets[@]}"; do
    while [ "${#fuzz_pids[@]}" -ge "$fuzz_jobs" ]; do
      wait -n "${fuzz_pids[@]}" || true
      vivi=()
      for p in "${fuzz_pids[@]}"; do kill -0 "$p" 2>/dev/null && vivi+=("$p"); done
      fuzz_pids=("${vivi[@]}")
    done
    echo "Fuzz: $target per $fuzz_seconds secondi"
    rm -f "build/fuzz/$target.esito"
    fuzz_uno "$target" &
    fuzz_pids+=($!)
  done
  wait "${fuzz_pids[@]}" || true
  for target in "${fuzz_targets[@]}"; do
    if [ "$(cat "build/fuzz/$target.esito" 2>/dev/null)" != 0 ]; then
      tail -n 40 "build/fuzz/$target.log" >&2
      echo "ERRORE: il fuzz $target ha trovato un input che lo fa cadere (build/fuzz/crash-$target-*)." >&2
      [ "$rc" -eq 0 ] && rc=1
    fi
  done
fi
exit "$rc"
