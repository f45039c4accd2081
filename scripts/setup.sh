#!/usr/bin/env bash
# Shared set-up of ./run.sh, ./test.sh and ./bench.sh: install the Debian
# packages that are missing, then configure and build with Ninja and ccache.
#
# VELORA_BUILD_DIR (default build/) and VELORA_BUILD_TYPE (default Debug) say
# where and what to build; ./run.sh uses build-release/ with RelWithDebInfo,
# ./test.sh build/ with Debug and ./bench.sh build-bench/ with Release, so none
# reconfigures another's build. VELORA_BUILD_TESTS=OFF leaves the tests out;
# VELORA_WERROR=ON makes warnings errors (CI).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VELORA_BUILD_DIR:-$ROOT/build}"
BUILD_TYPE="${VELORA_BUILD_TYPE:-Debug}"
BUILD_TESTS="${VELORA_BUILD_TESTS:-ON}"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-translations-l10n qt6-charts-dev libqt6svg6
  libgl-dev libxlsxwriter-dev libfreexl-dev zlib1g-dev
  libpcsclite-dev pcscd vsmartcard-vpcd libcups2-dev libgtest-dev libbenchmark-dev
  unicode-data libbz2-dev
  fonts-noto-cjk poppler-utils
  # A shop with several desks on a PostgreSQL server: the driver, the client
  # tools (backups with pg_dump) and the server the tests start a throwaway
  # cluster of.
  libqt6sql6-psql postgresql-client postgresql
)
# The fuzz targets are built with clang and its libFuzzer runtime; nothing
# else needs them.
if [[ "${VELORA_CMAKE_ARGS:-}" == *VELORA_BUILD_FUZZ=ON* ]]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so another clone of the same sources hits the cache.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
# Configure a new build folder, or one whose build type or test option is not
# the one asked for (a folder configured before the builds were split).
# VELORA_CMAKE_ARGS (options such as -DVELORA_BUILD_BENCH=ON) are applied on
# every run, so that a build folder configured before picks them up.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; }
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ "$(cached CMAKE_BUILD_TYPE)" != "$BUILD_TYPE" ] ||
  [ "$(cached VELORA_BUILD_TESTS)" != "$BUILD_TESTS" ] || [ -n "${VELORA_CMAKE_ARGS:-}" ]; then
  # shellcheck disable=SC2086 # the arguments are meant to split
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
    -DVELORA_BUILD_TESTS="$BUILD_TESTS" -DVELORA_WARNINGS_AS_ERRORS="${VELORA_WERROR:-OFF}" \
    ${VELORA_CMAKE_ARGS:-}
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" ${VELORA_BUILD_TARGET:+--target $VELORA_BUILD_TARGET}
