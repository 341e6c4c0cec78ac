#!/usr/bin/env bash
# Runs a test program for ctest. LeakSanitizer's own tracer sometimes crashes while it stops
# the threads for the check at the end (signal 11 in the tracer, seen only under heavy load):
# that is a fault of the checker after the tests ran, not a result. Then, and only when no
# test failed, the program runs once more; every other outcome stands as it is.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for tentativo in 1 2; do
  "$@" >"$out" 2>"$err"
  rc=$?
  cat "$out"
  cat "$err" >&2
  if [ "$rc" -eq 0 ] || [ "$tentativo" -eq 2 ] \
    || ! grep -q "LeakSanitizer has encountered a fatal error" "$err" \
    || grep -q '^\[  FAILED  \]' "$out"; then
    exit "$rc"
  fi
  echo "Il tracciatore di LeakSanitizer è caduto dopo i test: il programma gira una seconda volta." >&2
done
