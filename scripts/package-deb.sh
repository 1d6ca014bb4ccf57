#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kinoclip (as scripts/build.sh does) and makes the Debian package from its install:
# build/kinoclip_3.2_<arch>.deb. Prints the package's path.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$("$here/scripts/build.sh" "$@" | tail -n 1)
(cd "$dir" && cpack -G DEB >&2)
ls "$dir"/kinoclip_*.deb
