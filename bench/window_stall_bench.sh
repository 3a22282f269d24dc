#!/usr/bin/env bash
# How long one page's large message holds up another window's calls (a 2 MiB
# array, 16 MiB and 63 MiB of text). Not a test.
# usage: bash bench/window_stall_bench.sh [build folder or shell binary] [another ...]
# (several take turns, e.g. this build against a shell of an older revision)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shells=()
for build in "${@:-$ROOT/build}"; do
  if [[ -f $build ]]; then shells+=("$build"); continue; fi
  cmake --build "$build" --target orvane_testhooks -j4 >/dev/null
  shells+=("$build/tests/native/orvane_testhooks")
done
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$ROOT/bench/window_stall.py" "${shells[@]}"
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
