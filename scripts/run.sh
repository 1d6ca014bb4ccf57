#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Kinoclip and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "Kinoclip needs a graphical desktop, and no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
dir=$("$here/scripts/build.sh" --target kinoclip | tail -n 1)
exec "$dir/src/startup/kinoclip" "$@"
