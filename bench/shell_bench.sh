#!/usr/bin/env bash
# Start-up and memory of the shell against a minimal WebKitGTK program, and the
# IPC round trip against a fetch of an embedded file. Not a test: prints ratios.
# usage: bash bench/shell_bench.sh [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target orvane_testhooks bench_minimal_webview -j4 >/dev/null
echo "== cold start to first paint, resident memory"
xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$ROOT/bench/shell_startup.py" \
  "$BUILD/tests/native/orvane_testhooks" "$BUILD/src/bench_minimal_webview" "$ROOT/web/dist"
echo "== IPC round trip against a fetch of an embedded file"
xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$ROOT/bench/ipc_roundtrip.py" "$BUILD/tests/native/orvane_testhooks"
