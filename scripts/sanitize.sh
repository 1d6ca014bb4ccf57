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
built=$(date +%s)
cd "$dir"
status=0
ctest -L fault --output-on-failure -j"$(nproc)" "$@" || status=$?
echo "Sanitizer job: build $((built - start)) s, fault tests $(($(date +%s) - built)) s (instrumented: $folders)."
exit "$status"
