#!/usr/bin/env bash
# Shared set-up of ./run.sh, ./test.sh and ./bench.sh: install the Debian
# packages that are missing, then configure and build with Ninja and ccache.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VELORA_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-translations-l10n qt6-charts-dev libqt6svg6
  libgl-dev libxlsxwriter-dev libfreexl-dev zlib1g-dev
  libpcsclite-dev pcscd vsmartcard-vpcd libcups2-dev libgtest-dev libbenchmark-dev
  fonts-noto-cjk poppler-utils
)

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
# VELORA_CMAKE_ARGS (options such as -DVELORA_BUILD_BENCH=ON) are applied on
# every run, so that a build folder configured before picks them up.
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ -n "${VELORA_CMAKE_ARGS:-}" ]; then
  # shellcheck disable=SC2086 # the arguments are meant to split
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${VELORA_BUILD_TYPE:-Debug}" \
    ${VELORA_CMAKE_ARGS:-}
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" ${VELORA_BUILD_TARGET:+--target $VELORA_BUILD_TARGET}
