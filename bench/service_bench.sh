#!/usr/bin/env bash
# Benchmark of the stand-in service (see service_bench.cpp). Not a test: prints
# figures and their ratios to the goals. Usage: bench/service_bench.sh [build-dir]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j4 --target orvane-standin orvane-standin-bench
"$BUILD/service/orvane-standin-bench"
