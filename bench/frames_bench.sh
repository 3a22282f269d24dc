#!/usr/bin/env bash
# Frame rate of the shell against Chromium's --app window (bench/frames_bench.py):
# goal-map pan at 5 and 300 goals, list scrolls and the check-in sheet. Not a
# test: prints medians, ratios and the load average. Like the tour bench it runs
# in a network namespace of its own (when unshare works), inside one D-Bus session.
# usage: bash bench/frames_bench.sh [build folder]
#        (BENCH_RUNS, BENCH_SCENARIOS, BENCH_STRIP, BENCH_SHELL_VARIANTS, BENCH_MINIMAL_VARIANTS)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target orvane_testhooks bench_minimal_webview orvane-standin -j4 >/dev/null
export ORVANE_API_BASE="${ORVANE_API_BASE:-$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["api_base"])' "$ROOT/config/build.json")}"
export ORVANE_STANDIN_BIN="$BUILD/service/orvane-standin"
RUN=(dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$ROOT/bench/frames_bench.py"
     "$BUILD/tests/native/orvane_testhooks" "$BUILD/src/bench_minimal_webview" "$ROOT/web/dist")
if unshare --net true 2>/dev/null; then
  exec unshare --net bash -c 'ip link set lo up && exec "$@"' bench "${RUN[@]}"
fi
exec "${RUN[@]}"
