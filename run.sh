#!/usr/bin/env bash
# Installs what is missing, builds the suite alone (no tests, no benchmarks), lays out dist/
# and starts the main program.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh
fixora_install_packages
fixora_build build/run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIXORA_TESTS=OFF -DFIXORA_BENCH=OFF \
  -DFIXORA_DIST_DIR="$PWD/dist"
if [ -x dist/Fixora ]; then
  exec dist/Fixora "$@"
fi
echo "Installazione pronta in dist/"
