#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (ASan + UBSan) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh
fixora_install_packages
fixora_build build/test -DCMAKE_BUILD_TYPE=Debug -DFIXORA_SANITIZE=ON -DFIXORA_WERROR=ON
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
. scripts/pgserver.sh
fixora_pg_start
trap fixora_pg_stop EXIT
cd build/test
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
