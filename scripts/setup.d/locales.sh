#!/usr/bin/env bash
# Generates the de_DE.UTF-8 locale (comma as the decimal separator), which the
# tests use to check that number parsing and formatting ignore the process locale.
# Skipped quietly when it exists already or cannot be made (the tests then skip
# their locale checks).
set -uo pipefail
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ -f /etc/locale.gen ] && command -v locale-gen >/dev/null 2>&1; then
  $sudo sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen || true
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null 2>&1 || echo "setup: could not generate de_DE.UTF-8"
elif command -v localedef >/dev/null 2>&1; then
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || echo "setup: could not generate de_DE.UTF-8"
fi
exit 0
