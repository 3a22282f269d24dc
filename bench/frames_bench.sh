#!/usr/bin/env bash
# Frame rate of the shell against Chromium's --app window (bench/frames_bench.py):
# goal-map pan at 5 and 300 goals, list scrolls and the check-in sheet. Not a
# test: prints medians, ratios and the load average. Like the tour bench it runs
# in a network namespace of its own (when unshare works), inside one D-Bus session.
# usage: bash bench/frames_bench.sh [build folder]
#        (BENCH_RUNS, BENCH_SCENARIOS, BENCH_STRIP, BENCH_SHELL_VARIANTS)
exec bash "$(dirname "${BASH_SOURCE[0]}")/desktop_session_bench.sh" "$(dirname "${BASH_SOURCE[0]}")/frames_bench.py" "$@"
