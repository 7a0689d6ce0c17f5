#!/usr/bin/env bash
# The touch test with the real program: VZD_TOUCHTEST plays NOVICELEVEL with scripted touches
# (private home, hidden, silent, unthrottled) and must print "TOUCHTEST recorded <folder>/<name>"
# and exit 0; the recording it names must then verify with the replay verifier (QJT_REPLAY).
# VZD_RECORDINGS puts the recording and its level copy in a folder of the test's own.
#
# Usage: run_touch_test.sh PROGRAM   (on a display; CTest runs it under xvfb-run)
set -u
program="$1"

home="$(mktemp -d /tmp/brindlemark-touch-XXXXXX)"
cleanup() { rm -rf "$home"; }
trap cleanup EXIT
mkdir -p "$home/run" "$home/recordings" && chmod 700 "$home/run"

run() {
  env -u DBUS_SESSION_BUS_ADDRESS -u XDG_CONFIG_DIRS -u XDG_DATA_DIRS \
      DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" ALSOFT_DRIVERS=null ALSOFT_CONF=/dev/null \
      HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
      XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run" \
      QJT_HIDDEN=1 QJT_NOAUDIO=1 QJT_FAST=1 VZD_RECORDINGS="$home/recordings" \
      "$@" timeout -k 5 120 "$program"
}

run VZD_TOUCHTEST=1 >"$home/touch.txt" 2>&1
code=$?
line="$(grep '^TOUCHTEST' "$home/touch.txt")"
echo "$line"
if [ "$code" -ne 0 ]; then
  echo "FAIL: the touch test exited with $code"
  tail -n 30 "$home/touch.txt"
  exit 1
fi
recording="${line#TOUCHTEST recorded }"
case "$line" in
  "TOUCHTEST recorded $home/recordings/"*.vzdrec) ;;
  *) echo "FAIL: unexpected line"; exit 1 ;;
esac
if [ ! -s "$recording" ]; then
  echo "FAIL: $recording was not written"
  exit 1
fi

run QJT_REPLAY="$recording" >"$home/replay.txt" 2>&1
code=$?
grep '^REPLAY' "$home/replay.txt"
if [ "$code" -ne 0 ]; then
  echo "FAIL: the recording did not verify (exit code $code)"
  exit 1
fi
echo "PASS: the touch test recorded a run that verifies"
