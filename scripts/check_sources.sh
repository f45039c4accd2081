#!/usr/bin/env bash
# Source checks run by ./test.sh: the house format (when clang-format is
# installed) and signal connections without a context object (Qt before 6.7
# does not refuse them at compile time).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
                         'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
status=0
if command -v clang-format >/dev/null; then
  if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "Format check failed: run clang-format -i on the files above." >&2
    status=1
  fi
else
  echo "clang-format not installed: format check skipped."
fi
if command -v python3 >/dev/null; then
  python3 scripts/find_contextless_connects.py "${files[@]}" || status=1
fi
exit $status
