#!/usr/bin/env bash
# GTK and WebKit stay behind the runtime: no C or C++ file outside src/runtime
# includes one of their headers, or a runtime header that does (itself or
# through another runtime header). The programs listed below use them on
# purpose. Prints each offending line; fails when there is one.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

ALLOWED=(
  tests/native/hooks_main.cpp      # test hooks: each web view's console and a test script
  bench/minimal_webview.cpp        # the benchmark's floor: a bare GTK + WebKit program
  bench/keys_after_click_gtk_log.c # a bare GTK program that logs key and click timing
)
INCLUDE='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
PLATFORM="$INCLUDE[<\"](gtk|gdk|gdk-pixbuf|webkit2|webkit|jsc|JavaScriptCore|libsoup|libnotify)/"

# The runtime's own headers: those that see GTK or WebKit, directly or not.
internal="$PLATFORM"
while :; do
  mapfile -t seen < <(grep -lE "$internal" src/runtime/*.h || true)
  names=$(printf '%s\n' "${seen[@]#src/}" | sed 's/[.]/[.]/g' | paste -sd'|')
  grown="($PLATFORM)|($INCLUDE\"($names)\")"
  [[ $grown == "$internal" ]] && break
  internal=$grown
done

status=0
while IFS= read -r -d '' file; do
  [[ $file == src/runtime/* || " ${ALLOWED[*]} " == *" $file "* ]] && continue
  if grep -nHE "$internal" "$file" >&2; then
    echo "  ^ $file: GTK and WebKit are the runtime's own (src/runtime); use its types" >&2
    status=1
  fi
done < <(find src tests fuzz bench service -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' \
  -o -name '*.hpp' \) -not -path '*/node_modules/*' -print0 | sort -z)
exit "$status"
