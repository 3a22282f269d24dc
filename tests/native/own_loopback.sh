#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only the loopback up, so a
# stand-in it starts on the address the front end was built with never meets
# another test run's on that port (two suites on one machine). Where no namespace
# can be had (no right to make one, or no `ip`), the command runs as it is and the
# tests' CTest resource lock is the only guard, which holds within one run.
if command -v ip >/dev/null && unshare --net true 2>/dev/null; then
  exec unshare --net bash -c 'ip link set lo up && exec "$@"' own-loopback "$@"
fi
exec "$@"
