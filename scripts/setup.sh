#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install the Debian packages the build
# and the tests need (only those missing), then configure and build.
set -euo pipefail

FIXORA_PACKAGES=(
  cmake g++ binutils lld make ninja-build ccache pkg-config
  qt6-base-dev libgl-dev qt6-serialport-dev qt6-translations-l10n
  libsqlite3-dev sqlite3
  libpq-dev postgresql postgresql-contrib
  libmariadb-dev mariadb-server mariadb-client
  libcurl4-openssl-dev curl ca-certificates
  nlohmann-json3-dev libgnokii-dev libzint-dev libxlsxwriter-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zbar-tools poppler-utils unzip python3 python3-aiosmtpd openssl socat
  fonts-dejavu-core
  xvfb openbox x11-utils qt6-qpa-plugins libxcb1-dev libxcb-xtest0-dev
  clang libclang-rt-dev clang-format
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

# fixora_jobs <MB per job>: as many jobs as processors, but no more than the memory available
# holds (a compiler or test process under ASan takes about 1.5 GB in Debug). FIXORA_JOBS=N
# sets the count by hand (a machine shared with other builds).
fixora_jobs() {
  local per=$1 jobs avail bymem
  if [ -n "${FIXORA_JOBS:-}" ]; then
    echo "$FIXORA_JOBS"
    return 0
  fi
  jobs=$(nproc)
  avail=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  bymem=$(( ${avail:-0} / per ))
  [ "$bymem" -lt 1 ] && bymem=1
  [ "$bymem" -lt "$jobs" ] && jobs=$bymem
  echo "$jobs"
}

# fixora_build <build dir> <cmake args...>: configures (every time, so that the arguments
# apply to an existing folder too) and builds.
fixora_build() {
  local dir=$1; shift
  local per=1024 a
  for a in "$@"; do
    case "$a" in
      -DCMAKE_BUILD_TYPE=Debug | -DFIXORA_SANITIZE=ON) per=1536 ;;
    esac
  done
  cmake -S . -B "$dir" -G Ninja "$@"
  # FIXORA_TARGETS="a b": only those targets (a developer's run of a few test programs).
  local targets=()
  [ -n "${FIXORA_TARGETS:-}" ] && read -r -a targets <<<"--target $FIXORA_TARGETS"
  cmake --build "$dir" --parallel "$(fixora_jobs "$per")" "${targets[@]}"
}
