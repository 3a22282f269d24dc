#!/usr/bin/env bash
# The longest stall of the shell's main thread one message can cause: from a
# sandboxed frame and from the page itself, beside a quiet stretch. Not a test.
# usage: bash bench/bridge_stall_bench.sh [build folder] [other build folder ...]
# (several folders take turns, e.g. this build against one of an older revision)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builds=("${@:-$ROOT/build}")
shells=()
for build in "${builds[@]}"; do
  cmake --build "$build" --target orvane_testhooks -j4 >/dev/null
  shells+=("$build/tests/native/orvane_testhooks")
done
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$ROOT/bench/bridge_stall.py" "${shells[@]}"
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
