#!/usr/bin/env bash
# The sanitizer job: builds the code that reads outside input (folders app, desktop,
# image, player, export and strip of src/) with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize-io/, the rest without them, then the
# fault tests only (CTest label "fault"), and runs those. Any report fails the run.
# Extra arguments go to ctest. KC_SANITIZE_FOLDERS overrides the list of folders.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
dir="$here/build-sanitize-io"
folders=${KC_SANITIZE_FOLDERS:-app;desktop;image;player;export;strip}
extra=(-DKC_SANITIZE=ON "-DKC_SANITIZE_FOLDERS=$folders" -DKC_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if command -v ccache >/dev/null 2>&1; then
  extra+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
start=$(date +%s)
cmake -S "$here" -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target kc_fault_tests
# The build's figures (wall clock, and the processor time of the compilers and linkers).
times >"$dir/build-times.txt"  # in this shell: a subshell would see none of the build
echo "Sanitizer build ($folders instrumented): $(($(date +%s) - start)) s; processor time of the build (user, system): $(tail -n 1 "$dir/build-times.txt")"
cd "$dir"
exec ctest -L fault --output-on-failure -j"$(nproc)" "$@"
