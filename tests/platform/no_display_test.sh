#!/usr/bin/env bash
# Starts the game program with no display in its environment (DISPLAY, WAYLAND_DISPLAY and
# SDL_VIDEODRIVER unset) and a private home, and checks that it says it found no display and ends
# with exit code 1 within a few seconds, instead of running on unseen.
#
# Usage: no_display_test.sh PROGRAM
set -u
program="$1"
home="$(mktemp -d /tmp/brindlemark-nodisplay-XXXXXX)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
out="$home/output.txt"

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DBUS_SESSION_BUS_ADDRESS \
    ALSOFT_DRIVERS=null ALSOFT_CONF=/dev/null HOME="$home" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" \
    XDG_RUNTIME_DIR="$home/run" timeout -s KILL 20 "$program" >"$out" 2>&1
code=$?

echo "--- program output"
cat "$out"
status=0
if [ "$code" -eq 137 ]; then
  echo "FAIL: the program was still running after 20 s"
  status=1
elif [ "$code" -ne 1 ]; then
  echo "FAIL: exit code $code, expected 1"
  status=1
fi
if ! grep -q 'No display found' "$out"; then
  echo "FAIL: the program did not say that it found no display"
  status=1
fi
[ "$status" -eq 0 ] && echo "PASS: no display reported, exit code 1"
exit "$status"
