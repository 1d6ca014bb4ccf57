#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Derives the folder-to-folder graph of src/ from the #include "folder/file" lines and
# fails when the folders form a cycle. Prints the edges (with the number of includes
# behind each) so the layering can be read at a glance.
#   scripts/check-include-graph.sh [SRC_DIR]
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
cd "$src"
edges=$(grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' --include='*.h' --include='*.cpp' --include='*.c' . |
  sed -E 's|^\./([^/]+)/[^:]*:.*"([^"]+)"$|\1 \2|' |
  awk '{ n = split($2, p, "/"); if (n > 1 && p[1] != $1) print $1, p[1] }' | sort | uniq -c)
echo "Folder graph of $src (includes, from, to):"
echo "$edges" | sed '/^$/d'
if ! loops=$(echo "$edges" | awk 'NF == 3 { print $2, $3 }' | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "FAIL: the folders include each other in a cycle:" >&2
  echo "$loops" >&2
  exit 1
fi
echo "OK: no cycle between folders."
