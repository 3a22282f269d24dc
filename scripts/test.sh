#!/usr/bin/env bash
# Builds everything and runs every test: front-end unit tests, C++ unit and
# contract tests (built by gcc, and once more by clang), native end-to-end tests
# of the shell under Xvfb, a short run of each fuzz target, and the browser
# end-to-end tests against the stand-in service.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/build.sh"

echo "== front-end import graph (no circles between feature folders or modules)"
node "$ROOT/scripts/import_cycles.mjs"

echo "== front-end lint (the rules of hooks, effect dependencies)"
(cd "$ROOT/web" && npm run lint --silent)

echo "== C++ layout (clang-format with the committed .clang-format)"
(cd "$ROOT" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror)

echo "== front-end unit tests"
# In a session of their own: where the kernel shares the processor between sessions
# first (autogroup), busy programs started from the same terminal would otherwise
# starve Vitest's workers before they report that they have started.
(cd "$ROOT/web" && setsid -w node runUnitTests.mjs)
# Day arithmetic must hold in every time zone: once more where days start at
# UTC+8 and where old daylight-saving changes fell on midnight.
for zone in Asia/Shanghai America/Sao_Paulo; do
  (cd "$ROOT/web" && TZ="$zone" setsid -w node runUnitTests.mjs core/utils)
done

echo "== C++ and native end-to-end tests"
ctest --test-dir "$ROOT/build" --output-on-failure -j2

echo "== C++ GoogleTest programs built by clang"
# gcc builds everything above; clang (the fuzz targets' compiler) accepts and
# refuses other things, so every unit is built by it as well: unoptimized and
# without debug information, the quickest build. Each GoogleTest program runs
# whole, once (ctest would start a process, and a service, for every test); the
# native tests drive the shell binary, which the gcc build has already covered.
CLANG_BUILD="$ROOT/build/clang"
cmake -S "$ROOT" -B "$CLANG_BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 >/dev/null
cmake --build "$CLANG_BUILD" -j"$(nproc)"
for program in src/orvane_unit_tests service/orvane_standin_contract_tests src/http/http_bridge_tests \
               src/context/context_acl_tests src/updater/updater_tests; do
  "$CLANG_BUILD/$program" --gtest_brief=1
done

echo "== fuzz targets (a short run of each)"
bash "$ROOT/fuzz/run.sh" --seconds 20

if compgen -G "$ROOT/tests/e2e/*.spec.mjs" >/dev/null; then
  echo "== browser end-to-end tests"
  (cd "$ROOT/web" && npm run e2e --silent)
fi
echo "all tests passed"
