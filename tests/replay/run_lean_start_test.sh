#!/usr/bin/env bash
# Verifies a recording headless with the dynamic loader's log of the files it loads, and fails
# when the run loaded any of the libraries of the window, the drawing, the sound or the pictures:
# the platform loads them on their first call, and a headless tool mode calls none of them.
#
# Usage: run_lean_start_test.sh PROGRAM RECORDING
set -u
program="$1"
recording="$2"

home="$(mktemp -d /tmp/brindlemark-lean-XXXXXX)"
cleanup() { rm -rf "$home"; }
trap cleanup EXIT

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" \
    LD_DEBUG=files LD_DEBUG_OUTPUT="$home/loader" QJT_REPLAY="$recording" \
    "$program" >"$home/output.txt" 2>&1
status=$?
if [ "$status" != 0 ] || ! grep -q '^REPLAY PASSED' "$home/output.txt"; then
  echo "FAIL: the verification did not pass (exit code $status)"
  tail -20 "$home/output.txt"
  exit 1
fi
loaded="$(cat "$home"/loader.* | grep -oE 'file=lib(SDL2|png16|OpenGL|GL|GLX|GLdispatch|EGL|openal|sndfile|X11|wayland|pulse|asound)[^ ]*' | sort -u)"
if [ -n "$loaded" ]; then
  echo "FAIL: the headless run loaded:"
  echo "$loaded"
  exit 1
fi
echo "the headless run loaded none of the display, sound or picture libraries"
