#!/usr/bin/env bash
# Starts the game program with HOME and the XDG folders in a temporary folder of its own, waits
# until its start-up has completed (the settings file counts the start in "Game.Startups"), ends
# it as a desktop does (SIGTERM, which SDL turns into its quit event) and checks that it exited
# with 0, started its game log and reported no missing file.
#
# With "portable" the program's folder (program and data) is copied into the temporary folder
# and started from there with "-PORTABLE": everything it writes must land in the copy's
# "userdata/" folder and nothing in the private home.
#
# Usage: run_program_test.sh PROGRAM [portable]   (on a display; CTest runs it under xvfb-run)
set -u
program="$1"
mode="${2:-}"
limit="${BRINDLEMARK_STARTUP_LIMIT:-120}"

home="$(mktemp -d /tmp/brindlemark-program-XXXXXX)"
cleanup() { rm -rf "$home"; }
trap cleanup EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
out="$home/output.txt"
settings="$home/data/Brindlemark/_sandbox/settings.txt"
gamelog="$home/data/Brindlemark/_sandbox/logs/game.log"
arguments=()
if [ "$mode" = portable ]; then
  mkdir "$home/package"
  cp -r "$(dirname "$program")/." "$home/package/"
  rm -rf "$home/package/userdata"
  program="$home/package/$(basename "$program")"
  settings="$home/package/userdata/_sandbox/settings.txt"
  gamelog="$home/package/userdata/_sandbox/logs/game.log"
  arguments=(-PORTABLE)
fi

# No session bus (nothing is launched and no keyring is asked: secrets stay in memory) and
# OpenAL Soft's null output, a real mixing device that needs no sound card: every effect, loop
# and music stream is opened and decoded, the same on every machine.
env -u DBUS_SESSION_BUS_ADDRESS -u XDG_CONFIG_DIRS -u XDG_DATA_DIRS \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" ALSOFT_DRIVERS=null ALSOFT_CONF=/dev/null \
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run" \
    "$program" "${arguments[@]}" >"$out" 2>&1 &
pid=$!

started=no
for ((i = 0; i < limit * 10; i++)); do
  if grep -qs '^Game.Startups=1' "$settings"; then
    started=yes
    break
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    break
  fi
  sleep 0.1
done

status=0
if [ "$started" = yes ]; then
  kill -TERM "$pid"
fi
# The program saves and stops within a few seconds of the quit event.
for ((i = 0; i < 300; i++)); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the program did not stop within 30 s of SIGTERM"
  kill -KILL "$pid"
  status=1
fi
wait "$pid"
code=$?

echo "--- program output"
cat "$out"
echo "--- settings file"
cat "$settings" 2>/dev/null

if [ "$started" != yes ]; then
  echo "FAIL: start-up did not complete within $limit s"
  status=1
fi
if [ "$code" -ne 0 ]; then
  echo "FAIL: exit code $code"
  status=1
fi
if grep -Ein 'not found|missing|no record stream' "$out"; then
  echo "FAIL: the program reported a missing file"
  status=1
fi
if ! grep -qs 'the game starts' "$gamelog"; then
  echo "FAIL: no game log was started"
  status=1
fi
if grep -qi '^VZDSession' "$settings" 2>/dev/null; then
  echo "FAIL: the login token reached the settings file"
  status=1
fi
if [ "$mode" = portable ] && [ -e "$home/data/Brindlemark" ]; then
  echo "FAIL: a portable run wrote into the home's data folder"
  status=1
fi
[ "$status" -eq 0 ] && echo "PASS: started, loaded every sheet and sound, stopped with 0"
exit "$status"
