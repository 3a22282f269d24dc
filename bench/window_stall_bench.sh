#!/usr/bin/env bash
# How long one page's large message holds up another window's calls (a 2 MiB
# array, 16 MiB and 63 MiB of text). Not a test.
# usage: bash bench/window_stall_bench.sh [build folder or shell binary] [another ...]
# (several take turns, e.g. this build against a shell of an older revision)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/bench/shell_turns.sh"
test_shells "$@"
run_turns window_stall.py
