#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: `start DIR` creates it in DIR
# (data, log and the Unix socket, no TCP port) and starts it; `stop DIR` stops
# it and removes DIR. As root the server runs as the unprivileged user
# nobody. The tests connect through the socket in DIR as user "velora".
#
# For the benchmarks, which time the server as the desks reach it over the
# network: VELORA_PG_TCP=1 also listens on 127.0.0.1, on a free port written
# to DIR/port (the socket in DIR then carries that port's number too), and
# VELORA_PG_DURABLE=1 keeps the server's durable defaults (fsync, synchronous
# commit) that the tests go without.
set -euo pipefail

cmd="${1:?usage: pg_test_cluster.sh start|stop DIR}"
dir="$(realpath -m "${2:?usage: pg_test_cluster.sh start|stop DIR}")"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
if [ -z "$bin" ]; then
  echo "PostgreSQL server binaries not installed" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

case "$cmd" in
start)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown nobody "$dir"; fi
  as_owner "$bin/initdb" -D "$dir/data" -U velora --auth=trust --encoding=UTF8 --locale=C \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  # Durability is not what these tests are about: no fsync keeps them fast.
  options="-c unix_socket_directories='$dir' -c max_connections=200"
  if [ -z "${VELORA_PG_DURABLE:-}" ]; then
    options+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  fi
  serve() { # LISTEN [PORT]
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='$1' ${2:+-c port=$2} $options" start >/dev/null
  }
  if [ -z "${VELORA_PG_TCP:-}" ]; then
    serve "" || { cat "$dir/server.log" >&2; exit 1; }
  else
    # A port nobody answers on; another program may take it in between,
    # which the server's failed start tells, and the next one is tried.
    port=""
    for _ in $(seq 20); do
      candidate=$((20000 + RANDOM % 40000))
      if (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then continue; fi
      if serve 127.0.0.1 "$candidate"; then
        port="$candidate"
        break
      fi
    done
    if [ -z "$port" ]; then
      cat "$dir/server.log" >&2
      exit 1
    fi
    echo "$port" >"$dir/port"
    echo "PostgreSQL test cluster listening on 127.0.0.1:$port"
  fi
  echo "PostgreSQL test cluster running, socket in $dir"
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: pg_test_cluster.sh start|stop DIR" >&2
  exit 2
  ;;
esac
