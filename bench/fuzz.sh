#!/usr/bin/env bash
# Long fuzzing run: every fuzz target side by side for RUNS inputs each
# (default 10^7), printing executions and crashes per target and the load
# average. Needs a build (bash scripts/build.sh) first.
#   bash bench/fuzz.sh [RUNS]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec bash "$ROOT/fuzz/run.sh" --runs "${1:-10000000}"
