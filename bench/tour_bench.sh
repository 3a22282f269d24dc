#!/usr/bin/env bash
# Start, memory and page changes of the shell against the minimal WebKitGTK
# program and Chromium's --app window, on one build and one tour. Not a test:
# prints medians and ratios. The stand-in listens on the address the front end
# was built with, inside a network namespace of its own (when unshare works),
# so the bench never meets another run on that port. Everything runs inside one
# D-Bus session, as on a desktop: without one, every WebKit program launches a
# session bus of its own (X11 autolaunch) and its accessibility bus at start,
# which a desktop user never waits for.
# usage: bash bench/tour_bench.sh [build folder]   (BENCH_RUNS, BENCH_SHELL_VARIANTS)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target orvane_testhooks bench_minimal_webview orvane-standin -j4 >/dev/null
# The address the front end was built with (as the build reads it).
export ORVANE_API_BASE="${ORVANE_API_BASE:-$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["api_base"])' "$ROOT/config/build.json")}"
export ORVANE_STANDIN_BIN="$BUILD/service/orvane-standin"
RUN=(dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$ROOT/bench/tour_bench.py"
     "$BUILD/tests/native/orvane_testhooks" "$BUILD/src/bench_minimal_webview" "$ROOT/web/dist")
if unshare --net true 2>/dev/null; then
  exec unshare --net bash -c 'ip link set lo up && exec "$@"' bench "${RUN[@]}"
fi
exec "${RUN[@]}"
