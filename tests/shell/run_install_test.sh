#!/usr/bin/env bash
# Installs the build into a scratch prefix as a desktop would see it and starts the installed
# program the way its desktop entry does: the program in bin/, its data in share/brindlemark/,
# the desktop entry (category Game) in share/applications/ and the icon in the hicolor theme.
# The entry's Exec command is looked up on a PATH holding only the prefix's bin/ (and the
# system's), then run through run_program_test.sh with QJT_HIDDEN set.
#
# Usage: run_install_test.sh BUILD_DIR SOURCE_DIR   (on a display; CTest runs it under xvfb-run)
set -u
build="$1"
source="$2"
prefix="$(mktemp -d /tmp/brindlemark-install-XXXXXX)"
cleanup() { rm -rf "$prefix"; }
trap cleanup EXIT

if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log"; rm -f "$prefix.log"
  echo "FAIL: cmake --install failed"
  exit 1
fi
rm -f "$prefix.log"
status=0
for f in bin/brindlemark share/brindlemark/images share/brindlemark/sounds share/brindlemark/data \
         share/applications/brindlemark.desktop share/icons/hicolor/64x64/apps/brindlemark.png; do
  if [ ! -e "$prefix/$f" ]; then
    echo "FAIL: $f was not installed"
    status=1
  fi
done
[ -x "$prefix/bin/brindlemark" ] || { echo "FAIL: the program is not executable"; status=1; }
desktop="$prefix/share/applications/brindlemark.desktop"
grep -q '^Categories=.*Game;' "$desktop" || { echo "FAIL: the desktop entry is not in the Game category"; status=1; }
grep -q '^Icon=brindlemark$' "$desktop" || { echo "FAIL: the desktop entry names another icon"; status=1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || status=1
fi
[ "$status" -eq 0 ] || exit 1

# The entry's command, its first word looked up as a desktop does.
exec_line="$(sed -n 's/^Exec=//p' "$desktop" | head -1)"
command_word="${exec_line%% *}"
program="$(PATH="$prefix/bin:/usr/bin:/bin" command -v "$command_word")"
if [ "$program" != "$prefix/bin/brindlemark" ]; then
  echo "FAIL: the entry's command '$exec_line' does not start the installed program ($program)"
  exit 1
fi
# Nothing of the build folder is reachable from the installed program.
QJT_HIDDEN=1 PATH="$prefix/bin:/usr/bin:/bin" bash "$source/tests/shell/run_program_test.sh" "$program"
