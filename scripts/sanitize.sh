#!/usr/bin/env bash
# Builds the shell, the stand-in and their tests with AddressSanitizer and
# UBSan in build-sanitize/ and runs the C++ and native end-to-end tests there;
# any report ends the process that made it and fails its test. Not part of
# scripts/test.sh (a sanitized build and run take several times as long).
# usage: bash scripts/sanitize.sh [ctest -R filter]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-sanitize"
bash "$ROOT/scripts/deps.sh"
[ -f "$ROOT/web/dist/index.html" ] || (cd "$ROOT/web" && npm run build --silent)
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_SANITIZE=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
# Leaks are not looked for: GTK, fontconfig and WebKit keep caches for the
# process's life by design.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$BUILD" --output-on-failure -j2 ${1:+-R "$1"}
