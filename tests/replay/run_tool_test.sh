#!/usr/bin/env bash
# Runs the game program in one of its tool modes with HOME and the XDG folders in a temporary
# folder of its own (the first-start control picker already answered), headless and silent, and
# checks its exit code and that its output holds a line matching a pattern.
#
# Usage: run_tool_test.sh PROGRAM EXIT PATTERN [VAR=VALUE ...]
#        (the headless modes need no display; the others run on one)
#   PATTERN  an extended regular expression one output line must match ("" for none)
#   VAR=VALUE the tool's environment; "@HOME@" in a value stands for the private home
# With PNG_OUT=<written picture> in the environment of this script: PNG_KEEP=<path> keeps a copy
# of it, PNG_EXPECT=<reference> compares it with the reference (PNG_COMPARE names the comparing
# program, PNG_TOLERANCE the mean difference allowed, default 2); PNG_ABSENT=<path> checks that
# no picture was written there; PNG_SAME=<picture> checks that it is byte for byte that picture.
# HOME_UNTOUCHED=1 checks that the run left nothing in its home.
set -u
program="$1"
expect="$2"
pattern="$3"
shift 3

home="$(mktemp -d /tmp/brindlemark-tool-XXXXXX)"
cleanup() { rm -rf "$home"; }
trap cleanup EXIT
mkdir -p "$home/run" "$home/data/Brindlemark/_sandbox" && chmod 700 "$home/run"
echo "Controls.Pick=false" > "$home/data/Brindlemark/_sandbox/settings.txt"

vars=()
for v in "$@"; do vars+=("${v//@HOME@/$home}"); done

out="$home/output.txt"
env -u DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" \
    ALSOFT_DRIVERS=null ALSOFT_CONF=/dev/null QJT_HIDDEN=1 QJT_NOAUDIO=1 \
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run" \
    "${vars[@]}" "$program" >"$out" 2>&1
status=$?
grep -E '^(REPLAY|VIEWER|PREVIEW|CULLCHECK|SOLUTION)' "$out"

failed=0
if [ "$status" != "$expect" ]; then
  echo "FAIL: exit code $status, expected $expect"
  tail -20 "$out"
  failed=1
fi
if [ -n "$pattern" ] && ! grep -qE "$pattern" "$out"; then
  echo "FAIL: no line matches: $pattern"
  failed=1
fi
if [ -n "${HOME_UNTOUCHED:-}" ]; then
  left="$(cd "$home" && find . -mindepth 1 ! -path ./output.txt ! -path ./run ! -path ./data \
          ! -path ./data/Brindlemark ! -path ./data/Brindlemark/_sandbox \
          ! -path ./data/Brindlemark/_sandbox/settings.txt)"
  if [ -n "$left" ]; then
    echo "FAIL: the run left files in its home:"
    echo "$left"
    failed=1
  fi
fi
if [ -n "${PNG_ABSENT:-}" ] && [ -e "${PNG_ABSENT//@HOME@/$home}" ]; then
  echo "FAIL: a picture was written"
  failed=1
fi
if [ -n "${PNG_KEEP:-}" ] && [ -f "${PNG_OUT//@HOME@/$home}" ]; then
  mkdir -p "$(dirname "$PNG_KEEP")"
  cp "${PNG_OUT//@HOME@/$home}" "$PNG_KEEP"
fi
if [ -n "${PNG_SAME:-}" ] && ! cmp -s "$PNG_SAME" "${PNG_OUT//@HOME@/$home}"; then
  echo "FAIL: the picture is not byte for byte the same as $PNG_SAME"
  failed=1
fi
if [ -n "${PNG_EXPECT:-}" ]; then
  "$PNG_COMPARE" "$PNG_EXPECT" "${PNG_OUT//@HOME@/$home}" "${PNG_TOLERANCE:-2}" || failed=1
fi
exit $failed
