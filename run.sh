#!/usr/bin/env bash
# Installs what is missing, builds an optimised Velora (RelWithDebInfo, in
# build-release/ so that it never reconfigures the Debug build of ./test.sh),
# and starts it on a shop folder ($VELORA_HOME, ./shop by default). A first
# start creates the shop.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export VELORA_BUILD_DIR="${VELORA_BUILD_DIR:-$ROOT/build-release}"
export VELORA_BUILD_TYPE="${VELORA_BUILD_TYPE:-RelWithDebInfo}"
# The program and the developer tools; the tests are built by ./test.sh.
export VELORA_BUILD_TESTS="${VELORA_BUILD_TESTS:-OFF}"
"$ROOT/scripts/setup.sh"
export VELORA_HOME="${VELORA_HOME:-$ROOT/shop}"
mkdir -p "$VELORA_HOME"
exec "$VELORA_BUILD_DIR/src/velora" "$@"
