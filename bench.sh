#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks (Release, in build-bench/),
# builds the large demo shop once into a cache folder and runs the benchmarks
# (with a throwaway PostgreSQL cluster for the engine comparison).
# Arguments go to the benchmark program, e.g. ./bench.sh --benchmark_filter=MemberList
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${VELORA_BENCH_BUILD_DIR:-$ROOT/build-bench}"

VELORA_BUILD_DIR="$BUILD_DIR" VELORA_BUILD_TYPE=Release \
  VELORA_BUILD_TESTS=OFF VELORA_CMAKE_ARGS="-DVELORA_BUILD_BENCH=ON" \
  VELORA_BUILD_TARGET="velora_bench velora-demo-shop" \
  "$ROOT/scripts/setup.sh"

# The large shop takes about a minute to build: keep it, and build it again
# only when its generator changed.
if [ -z "${VELORA_BENCH_SHOP:-}" ]; then
  CACHE="${VELORA_BENCH_CACHE:-$BUILD_DIR/cache}"
  SHOP="$CACHE/large-shop"
  STAMP="$(sha256sum "$ROOT/tools/demo/large_shop.cpp" | cut -d' ' -f1)"
  if [ ! -f "$SHOP/data/Velora.db" ] || [ "$(cat "$CACHE/large-shop.stamp" 2>/dev/null)" != "$STAMP" ]; then
    rm -rf "$SHOP" "$CACHE/large-shop.stamp"
    mkdir -p "$CACHE"
    echo "Building the large shop in $SHOP ..."
    "$BUILD_DIR/tools/demo/velora-demo-shop" --size large "$SHOP"
    echo "$STAMP" > "$CACHE/large-shop.stamp"
  fi
  export VELORA_BENCH_SHOP="$SHOP"
fi

# The engine comparison times the same shop on SQLite and on PostgreSQL as a
# desk reaches it over the network: a throwaway cluster on 127.0.0.1 (durable
# like the shop's file), started here when the server is installed and
# stopped when the run ends. VELORA_BENCH_PG_HOST/PORT name another server.
# Its folder is under /tmp like the tests' one: a place the server's
# unprivileged user can reach wherever the checkout is.
if [ -z "${VELORA_BENCH_PG_HOST:-}" ] && compgen -G "/usr/lib/postgresql/*/bin/pg_ctl" >/dev/null; then
  PG_DIR="/tmp/velora-pg-bench-$(printf '%s' "$BUILD_DIR" | md5sum | cut -c1-12)"
  trap '"$ROOT/scripts/pg_test_cluster.sh" stop "$PG_DIR"' EXIT
  VELORA_PG_TCP=1 VELORA_PG_DURABLE=1 "$ROOT/scripts/pg_test_cluster.sh" start "$PG_DIR"
  export VELORA_BENCH_PG_HOST=127.0.0.1 VELORA_BENCH_PG_PORT="$(cat "$PG_DIR/port")"
fi

export QT_QPA_PLATFORM=offscreen
"$BUILD_DIR/bench/velora_bench" "$@"
