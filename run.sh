#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velora on a shop folder
# ($VELORA_HOME, ./shop by default). A first start creates the shop.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$ROOT/scripts/setup.sh"
export VELORA_HOME="${VELORA_HOME:-$ROOT/shop}"
mkdir -p "$VELORA_HOME"
exec "${VELORA_BUILD_DIR:-$ROOT/build}/src/velora" "$@"
