#!/usr/bin/env bash
# The goal map with 100, 300 and 1000 goals in the shell (WebKit): time until every
# card is placed against the floor of its own requests, and the longest main-thread
# stall of each phase. Not a test: prints medians, ratios and the load.
# usage: bash bench/goalmap_shell_bench.sh [build folder]   (BENCH_RUNS, BENCH_GOALS)
exec bash "$(dirname "${BASH_SOURCE[0]}")/desktop_session_bench.sh" "$(dirname "${BASH_SOURCE[0]}")/goalmap_shell_bench.py" "$@"
