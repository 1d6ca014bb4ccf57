#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Kinoclip with its tests and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$("$here/scripts/build.sh" | tail -n 1)
cd "$dir"
ctest --output-on-failure -j"$(nproc)" "$@"
