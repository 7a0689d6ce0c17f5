#!/usr/bin/env bash
# Plays one physics-harness scenario with the real program, which runs it headless (no window,
# no audio device, updates as fast as they run): a private home, no session bus. The program ends
# by itself with the scenario's verdict; the run passes when its exit code is the expected one
# and, for 0, the verdict line says PASSED. A run that outlasts the time limit is ended and fails.
#
# Usage: run_glitch_test.sh PROGRAM TEST PHYSICS [EXPECTED-EXIT-CODE] [SECONDS]
#        (no display needed; CTest runs it with none)
set -u
program="$1"
test="$2"
physics="$3"
expected="${4:-0}"
limit="${5:-120}"

home="$(mktemp -d /tmp/brindlemark-glitch-XXXXXX)"
cleanup() { rm -rf "$home"; }
trap cleanup EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
out="$home/output.txt"

env -u DBUS_SESSION_BUS_ADDRESS -u XDG_CONFIG_DIRS -u XDG_DATA_DIRS \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" ALSOFT_DRIVERS=null ALSOFT_CONF=/dev/null \
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run" \
    QJT_HIDDEN=1 QJT_NOAUDIO=1 QJT_FAST=1 QJT_GLITCHTEST="$test" QJT_PHYSICS="$physics" \
    timeout -k 5 "$limit" "$program" >"$out" 2>&1
code=$?

grep '^GLITCHTEST' "$out"
status=0
if [ "$code" -eq 124 ] || [ "$code" -eq 137 ]; then
  echo "FAIL: $test (physics $physics) did not end within $limit s"
  echo "--- program output (last lines)"
  tail -n 40 "$out"
  exit 1
fi
if [ "$code" -ne "$expected" ]; then
  echo "FAIL: exit code $code, expected $expected"
  status=1
fi
if [ "$expected" -eq 0 ] && ! grep -q "^GLITCHTEST $test PASSED\$" "$out"; then
  echo "FAIL: no PASSED verdict"
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "--- program output (last lines)"
  tail -n 40 "$out"
fi
exit "$status"
