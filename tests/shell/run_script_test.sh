#!/usr/bin/env bash
# scripts/run a second time with nothing changed: it must go to the game without configuring the
# build again, with one package query and without the tests' own set-up (the locale). The
# scripts run in a copy of the scripts folder with stand-ins for cmake, dpkg-query, apt-get and
# the locale tools first on PATH; each stand-in notes its call in a log.
#
# Usage: run_script_test.sh SOURCE_DIR
set -u
source_dir="$1"
work="$(mktemp -d /tmp/brindlemark-run-script-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/scripts" "$work/bin"
cp -r "$source_dir/scripts/run" "$source_dir/scripts/setup" "$source_dir/scripts/setup.d" \
      "$source_dir/scripts/packages.txt" "$work/repo/scripts/"
log="$work/calls.log"

# cmake: configuring writes the cache; building writes a game that says it started.
cat > "$work/bin/cmake" <<STAND
#!/usr/bin/env bash
echo "cmake \$*" >> "$log"
if [ "\${1:-}" = "-S" ]; then mkdir -p build && touch build/CMakeCache.txt; fi
if [ "\${1:-}" = "--build" ]; then
  mkdir -p build/package
  printf '#!/bin/sh\necho GAME STARTED\n' > build/package/brindlemark
  chmod +x build/package/brindlemark
fi
STAND
# dpkg-query: every asked package is installed.
cat > "$work/bin/dpkg-query" <<STAND
#!/usr/bin/env bash
echo "dpkg-query \$*" >> "$log"
for arg in "\$@"; do
  case "\$arg" in -*) ;; *) printf '%s\tinstall ok installed\n' "\$arg" ;; esac
done
STAND
for tool in apt-get sudo locale locale-gen localedef; do
  printf '#!/usr/bin/env bash\necho "%s $*" >> "%s"\n' "$tool" "$log" > "$work/bin/$tool"
done
chmod +x "$work/bin/"*

run() { (cd "$work" && PATH="$work/bin:$PATH" bash repo/scripts/run 2>&1); }

failed=0
check() {
  if ! eval "$2"; then
    echo "FAIL: $1"
    failed=1
  else
    echo "ok: $1"
  fi
}

first="$(run)"
check "the first start reaches the game" '[[ "$first" == *"GAME STARTED"* ]]'
check "the first start configures the build" 'grep -q "^cmake -S" "$log"'
: > "$log"
second="$(run)"
echo "--- calls of the second start:"; cat "$log"; echo "---"
check "the second start reaches the game" '[[ "$second" == *"GAME STARTED"* ]]'
check "the second start builds the game" 'grep -q "^cmake --build build .*--target brindlemark" "$log"'
check "the second start does not configure the build again" '! grep -q "^cmake -S" "$log"'
check "the packages are asked for in one query" '[ "$(grep -c "^dpkg-query" "$log")" -le 1 ]'
check "nothing is installed" '! grep -q "^apt-get\|^sudo" "$log"'
check "the tests' locale is not set up by scripts/run" '! grep -q "^locale" "$log"'
exit $failed
