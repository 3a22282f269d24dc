#!/usr/bin/env bash
# The longest stall of the shell's main thread one message can cause: from a
# sandboxed frame and from the page itself, beside a quiet stretch. Not a test.
# usage: bash bench/bridge_stall_bench.sh [build folder or shell binary] [another ...]
# (several take turns, e.g. this build against a shell of an older revision)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/bench/shell_turns.sh"
test_shells "$@"
run_turns bridge_stall.py
