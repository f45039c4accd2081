#!/usr/bin/env bash
# Installs what is missing, builds (Debug, in build/), and runs every test
# through CTest.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export VELORA_BUILD_DIR="${VELORA_BUILD_DIR:-$ROOT/build}"
export VELORA_BUILD_TYPE="${VELORA_BUILD_TYPE:-Debug}"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/check_sources.sh"
export QT_QPA_PLATFORM=offscreen
cd "$VELORA_BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" "$@"
