#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and
# runs them side by side, each for a time or a number of inputs:
#   fuzz/run.sh --seconds 20      (the test command's short run)
#   fuzz/run.sh --runs 10000000   (bench/fuzz.sh)
# Prints each target's executions, crashes and slow inputs; fails when any
# target crashed (a sanitizer report, a trap, a leak, running out of memory or
# the per-input timeout). Slow inputs (libFuzzer's slow-unit files, written
# for any input that took over ten seconds: on a busy machine that is the load,
# not a fault) are counted apart and do not fail the run. Needs the shell's
# build (its generated file table).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/fuzz"
TARGETS=(ipc_message http_fetch_args cookie_file url_scope embedded_files standin_json standin_multipart standin_framing)

case "${1:-}" in
  --seconds) limit=(-max_total_time="$2") ;;
  --runs) limit=(-runs="$2") ;;
  *) echo "usage: $0 --seconds N | --runs N" >&2; exit 2 ;;
esac

cmake -S "$ROOT/fuzz" -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORVANE_ASSET_TABLE="$ROOT/build/src/embedded_assets.cpp" >/dev/null
cmake --build "$BUILD" -j4 >/dev/null

# One target: its log, and one summary line in $BUILD/<target>.summary.
run_target() {
  local target=$1 corpus="$BUILD/corpus/$1" artifacts="$BUILD/artifacts/$1" log="$BUILD/$1.log"
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  local start=$SECONDS status=0
  "$BUILD/fuzz_$target" "${limit[@]}" -print_final_stats=1 -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" "$corpus" "$ROOT/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  local executions crashes slow
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  crashes=$(find "$artifacts" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$artifacts" -type f -name 'slow-unit-*' | wc -l)
  printf '%-18s %12s executions %3d crashes %6d s  exit %d  (%d slow inputs)\n' "$target" "${executions:-?}" \
    "$crashes" $((SECONDS - start)) "$status" "$slow" >"$BUILD/$target.summary"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for target in "${TARGETS[@]}"; do run_target "$target" & done
wait
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
failed=0
for target in "${TARGETS[@]}"; do
  cat "$BUILD/$target.summary"
  if ! grep -q ' 0 crashes .* exit 0  (' "$BUILD/$target.summary"; then
    failed=1
    grep -E 'ERROR|runtime error|SUMMARY|deadly signal|Test unit written' "$BUILD/$target.log" | head -20 || true
  fi
done
exit $failed
