#!/usr/bin/env bash
# A hostile page's floods of calls and windows against the shell: how the calls
# were answered, whether the shell lived, memory and web processes. Not a test.
# usage: bash bench/shell_floods_bench.sh [build folder or shell binary] [another ...]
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
# The downloads go to a port nothing listens on: in a network of its own where the machine allows it.
if unshare --net true 2>/dev/null; then
  unshare --net bash -c 'ip link set lo up && exec "$@"' floods \
    xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$ROOT/bench/shell_floods.py" "${shells[@]}"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$ROOT/bench/shell_floods.py" "${shells[@]}"
fi
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
