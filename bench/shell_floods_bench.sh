#!/usr/bin/env bash
# A hostile page's floods of calls and windows against the shell: how the calls
# were answered, whether the shell lived, memory and web processes. Not a test.
# usage: bash bench/shell_floods_bench.sh [build folder or shell binary] [another ...]
# (several take turns, e.g. this build against a shell of an older revision)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/bench/shell_turns.sh"
test_shells "$@"
# The downloads go to a port nothing listens on: in a network of its own where the machine allows it.
OWN_NETWORK=1 run_turns shell_floods.py
