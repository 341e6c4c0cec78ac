#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install the Debian packages the build
# and the tests need (only those missing), then configure and build.
set -euo pipefail

FIXORA_PACKAGES=(
  cmake g++ make ninja-build ccache pkg-config
  qt6-base-dev libgl-dev qt6-serialport-dev qt6-translations-l10n
  libsqlite3-dev sqlite3
  libpq-dev postgresql postgresql-contrib
  libcurl4-openssl-dev curl ca-certificates
  nlohmann-json3-dev libgnokii-dev libzint-dev libxlsxwriter-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zbar-tools poppler-utils unzip python3 python3-aiosmtpd openssl socat
  fonts-dejavu-core
)

fixora_install_packages() {
  local missing=()
  local p
  for p in "${FIXORA_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installazione dei pacchetti mancanti: ${missing[*]}"
  local SUDO=()
  [ "$(id -u)" -ne 0 ] && SUDO=(sudo)
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# fixora_build <build dir> <extra cmake args...>
fixora_build() {
  local dir=$1; shift
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@"
  fi
  cmake --build "$dir" --parallel "$(nproc)"
}
