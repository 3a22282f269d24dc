#!/usr/bin/env bash
# Runs one of the shell-against-Chromium benches (bench/<name>.py) the way a
# desktop user meets the shell: built, inside one D-Bus session, on a virtual
# screen, in a network namespace of its own when unshare works, against the
# stand-in at the address the front end was built with.
# usage: bash bench/desktop_session_bench.sh <bench script> [build folder]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SCRIPT="$1"
BUILD="${2:-$ROOT/build}"
TARGETS=(orvane_testhooks bench_minimal_webview orvane-standin)
# The minimal program on GTK 4 + WebKitGTK 6.0 too, where those are installed.
if pkg-config --exists gtk4 webkitgtk-6.0; then
  TARGETS+=(bench_minimal_webview_gtk4)
  export ORVANE_FLOOR_GTK4_BIN="$BUILD/src/bench_minimal_webview_gtk4"
fi
cmake --build "$BUILD" --target "${TARGETS[@]}" -j4 >/dev/null
# The address the front end was built with (as the build reads it).
export ORVANE_API_BASE="${ORVANE_API_BASE:-$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["api_base"])' "$ROOT/config/build.json")}"
export ORVANE_STANDIN_BIN="$BUILD/service/orvane-standin"
RUN=(dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$SCRIPT"
     "$BUILD/tests/native/orvane_testhooks" "$BUILD/src/bench_minimal_webview" "$ROOT/web/dist")
if unshare --net true 2>/dev/null; then
  exec unshare --net bash -c 'ip link set lo up && exec "$@"' bench "${RUN[@]}"
fi
exec "${RUN[@]}"
