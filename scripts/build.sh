#!/usr/bin/env bash
# Configures and builds Kinoclip into build/ (or build-sanitize/ with KC_SANITIZE=1).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
if [ "${KC_SANITIZE:-0}" = 1 ]; then
  dir="$here/build-sanitize"; extra=(-DKC_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
else
  dir="$here/build"; extra=(-DCMAKE_BUILD_TYPE=${KC_BUILD_TYPE:-RelWithDebInfo})
fi
cmake -S "$here" -B "$dir" -G Ninja "${extra[@]}" >&2
cmake --build "$dir" -j"$(nproc)" "$@" >&2
echo "$dir"
