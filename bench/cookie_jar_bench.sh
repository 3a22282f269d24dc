#!/usr/bin/env bash
# The longest main-loop stall the HTTP bridge's cookie jar causes with a 2.8 MiB
# (20,000 cookies) and a 30 MiB (215,000 cookies) file, for each build folder in
# turn (e.g. this build against one of an older revision). Not a test.
# usage: bash bench/cookie_jar_bench.sh [build folder ...]
# A run that has not ended after LIMIT seconds (default 120) is stopped.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builds=("${@:-$ROOT/build}")
for build in "${builds[@]}"; do cmake --build "$build" --target bench_cookie_jar_stall -j4 >/dev/null; done
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for cookies in 20000 215000; do
  for build in "${builds[@]}"; do
    printf '%s: ' "$build"
    timeout "${LIMIT:-120}" "$build/src/http/bench_cookie_jar_stall" "$cookies" 100 ||
      echo "$cookies cookies: no answer within ${LIMIT:-120} s"
  done
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
