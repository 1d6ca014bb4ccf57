#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The gifski command line for the GIF benchmark: the npm package "gifski" (which carries a
# Linux binary) installed with npm into FOLDER, once. Prints the binary's path on its last line.
#   gifski.sh FOLDER
set -euo pipefail
dest=${1:?usage: gifski.sh FOLDER}
bin="$dest/node_modules/gifski/bin/debian/gifski"
if [ ! -x "$bin" ]; then
  command -v npm >/dev/null || { echo "npm is not installed" >&2; exit 1; }
  mkdir -p "$dest"
  npm install --no-audit --no-fund --no-save --prefix "$dest" gifski@1.7.1 >&2
fi
echo "$bin"
