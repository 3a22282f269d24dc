# Sourced by the benches whose Python driver runs test-hooks shells in turns.

# The test-hooks shell of each argument: a build folder's, built first, or a
# shell binary as it is (e.g. one of an older revision); this build's without one.
test_shells() {
  local build
  shells=()
  for build in "${@:-$ROOT/build}"; do
    if [[ -f $build ]]; then shells+=("$build"); continue; fi
    cmake --build "$build" --target orvane_testhooks -j4 >/dev/null
    shells+=("$build/tests/native/orvane_testhooks")
  done
}

# Runs a driver (bench/<name>.py) on a virtual screen with the shells, between two
# readings of the load average; with OWN_NETWORK=1 in a network namespace of its
# own where the machine allows it.
run_turns() {
  local run=(xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$ROOT/bench/$1" "${shells[@]}")
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  if [[ ${OWN_NETWORK:-} == 1 ]] && unshare --net true 2>/dev/null; then
    unshare --net bash -c 'ip link set lo up && exec "$@"' bench "${run[@]}"
  else
    "${run[@]}"
  fi
  echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
}
