#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the folders of src/ include one another only downwards, in the order of the
# layer table of ARCHITECTURE.md (its rows `src/FOLDER`, top first): a folder may include
# its own files and those of folders below it, never those of a folder above it. The table
# is the one list of the order; a folder of src/ without a row there fails too.
# Prints the folder graph (with the number of includes behind each edge) and, on failure,
# every include that points up.
#   scripts/check-include-graph.sh [SRC_DIR [ARCHITECTURE_MD]]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
src=${1:-$here/src}
doc=${2:-$src/../ARCHITECTURE.md}
[ -f "$doc" ] || { echo "FAIL: no layer table: $doc not found" >&2; exit 1; }

# The layer order: the table rows whose first cell is `src/FOLDER`, in the order they stand.
order=$(sed -nE 's/^\|[[:space:]]*`src\/([A-Za-z0-9_]+)`[[:space:]]*\|.*/\1/p' "$doc")
[ -n "$order" ] || { echo "FAIL: $doc has no rows of the form | \`src/FOLDER\` | ..." >&2; exit 1; }

cd "$src"
status=0
# Every folder that holds sources has its place in the order.
for d in */; do
  d=${d%/}
  if [ -n "$(find "$d" \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print -quit)" ] &&
    ! grep -qx "$d" <<<"$order"; then
    echo "FAIL: src/$d has no row in the layer table of $doc" >&2
    status=1
  fi
done

# from-folder to-folder file:line, one line per include of another folder's file.
includes=$(grep -rnHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' --include='*.h' --include='*.cpp' --include='*.c' . |
  sed -E 's|^\./(([^/]+)/[^:]*):([0-9]+):.*"([^"]+)"$|\2 \4 \1:\3|' |
  awk '{ n = split($2, p, "/"); if (n > 1 && p[1] != $1) print $1, p[1], $3 }')

echo "Layer order of $doc, top first: $(echo $order)"
echo "Folder graph of $src (includes, from, to):"
awk '{ print $1, $2 }' <<<"$includes" | sort | uniq -c | sed '/^$/d'

up=$(awk -v order="$order" '
  BEGIN { n = split(order, o, "\n"); for (i = 1; i <= n; ++i) rank[o[i]] = i }
  NF == 3 && ($2 in rank) && ($1 in rank) && rank[$2] < rank[$1] { print "  src/" $3 ": " $1 " includes " $2 ", which stands above it" }
  NF == 3 && !($2 in rank) { print "  src/" $3 ": " $1 " includes " $2 ", which is not a folder of the table" }
' <<<"$includes")
if [ -n "$up" ]; then
  echo "FAIL: includes that point up the layer order:" >&2
  echo "$up" >&2
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "OK: every include points down the layer order."
fi
exit "$status"
