#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package: configures a build that links the system's FFmpeg and SDL2
# (-DKC_SYSTEM_MEDIA=ON, no tests, no benchmarks) in build-deb/ (or $KC_DEB_BUILD_DIR),
# builds it and packs its install with cpack. Prints the package's path, e.g.
# build-deb/kinoclip_3.2_amd64.deb; check it with `lintian` on that path.
# The default build (scripts/build.sh, build/) carries its own copies of the libraries.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${KC_DEB_BUILD_DIR:-$here/build-deb}
"$here/scripts/install-deps.sh" >&2
# Debian's compiler and linker flags, with every hardening feature (stack protector,
# fortified functions, read-only relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { (cd "$here" && dpkg-buildflags --get "$1"); }
extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKC_SYSTEM_MEDIA=ON -DKC_BUILD_TESTS=OFF -DKC_BUILD_BENCH=OFF
       "-DCMAKE_C_FLAGS=$(flags CFLAGS) $(flags CPPFLAGS)" "-DCMAKE_CXX_FLAGS=$(flags CXXFLAGS) $(flags CPPFLAGS)"
       "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)")
if command -v ccache >/dev/null 2>&1; then
  extra+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$dir" -G Ninja "${extra[@]}" >&2
cmake --build "$dir" -j"$(nproc)" >&2
(cd "$dir" && cpack -G DEB >&2)
ls "$dir"/kinoclip_*.deb
