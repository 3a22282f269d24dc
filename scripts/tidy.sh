#!/usr/bin/env bash
# clang-tidy, with the checks in .clang-tidy, over the shell's and the stand-in's
# sources, reading the build's compile_commands.json (run scripts/build.sh first).
# Not part of scripts/test.sh: a full pass is slower than the rest of the suite on
# a busy machine. usage: bash scripts/tidy.sh [file regex]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec run-clang-tidy -p "$ROOT/build" -quiet -j "$(nproc)" "${1:-^$ROOT/(src|service/src)/}"
