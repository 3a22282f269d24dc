#!/usr/bin/env bash
# Where the shell's start goes, step by step, up to the fitted sign-in card.
# Not a test: prints medians. Runs inside one D-Bus session with the
# accessibility bus up, as on a desktop (see bench/tour_bench.sh).
# usage: bash bench/startup_timeline.sh [build folder] [runs]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake --build "$BUILD" --target orvane_testhooks bench_minimal_webview -j4 >/dev/null
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 || true
  exec python3 "$@"' timeline "$ROOT/bench/startup_timeline.py" "$BUILD/tests/native/orvane_testhooks" "$BUILD/src/bench_minimal_webview" "${2:-7}"
