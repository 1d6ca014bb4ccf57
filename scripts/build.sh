#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds Kinoclip into build/ (or build-sanitize/ with KC_SANITIZE=1).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
if [ "${KC_SANITIZE:-0}" = 1 ]; then
  dir="$here/build-sanitize"; extra=(-DKC_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
else
  dir="$here/build"; extra=(-DCMAKE_BUILD_TYPE=${KC_BUILD_TYPE:-RelWithDebInfo})
fi
# ccache, where installed, lets several checkouts of the tree share compiled objects.
if command -v ccache >/dev/null 2>&1; then
  extra+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$dir" -G Ninja "${extra[@]}" >&2
cmake --build "$dir" -j"$(nproc)" "$@" >&2
echo "$dir"
