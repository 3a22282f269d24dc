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
exec bash "$(dirname "${BASH_SOURCE[0]}")/desktop_session_bench.sh" "$(dirname "${BASH_SOURCE[0]}")/tour_bench.py" "$@"
