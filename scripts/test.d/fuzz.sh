#!/usr/bin/env bash
# Runs each libFuzzer target for a fixed number of inputs over its seed corpus in
# tests/fuzz/corpus/<target>/. The targets live in the sanitizer build that scripts/test makes
# (build-asan/: clang with AddressSanitizer, UBSan and libFuzzer's instrumentation); they are
# built here too if they are not yet. As many targets run at once as there are cores, each
# alone on one. New inputs the fuzzer finds go to build-asan/corpus/<target>/ (the checked-in
# seeds stay as they are); a crash leaves its input in build-asan/crashes/ and fails the script.
#   FUZZ_RUNS_SCALE  multiplies every target's number of inputs (default 1)
#   FUZZ_SECONDS     runs each target for this many seconds instead (a longer search by hand)
# A new target: brindlemark_fuzzer(...) in tests/fuzz/CMakeLists.txt and a line in this table.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
# Each target and how many inputs it runs, the dearest first (they start in this order). A count
# does not depend on the machine's speed or load, so a loaded machine takes longer but checks as
# much; each is at least what the target ran in its former 15-second (times a share) slot on a
# two-core CI machine, rounded up.
fuzz_table="
level_import 940000
read_world   400000
level_file   630000
savegame     400000
json         450000
recording    230000
proto_reader 610000
base64       150000
utf8         130000
poly          34000
shader         3900
older_level    4200
markup         1100
"
targets=()
declare -A runs=()
while read -r t n; do
  [ -n "$t" ] || continue
  targets+=("$t")
  runs[$t]="$(awk -v n="$n" -v s="${FUZZ_RUNS_SCALE:-1}" 'BEGIN { printf "%d", n * s + 0.5 }')"
done <<<"$fuzz_table"
# The fuzzer's bound: a number of inputs, or a time when FUZZ_SECONDS asks for one.
bound_of() {
  if [ -n "${FUZZ_SECONDS:-}" ]; then echo "-max_total_time=$FUZZ_SECONDS"; else echo "-runs=${runs[$1]}"; fi
}

build=build-asan
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DBRINDLEMARK_SANITIZE=ON -DBRINDLEMARK_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target fuzzers

mkdir -p "$build/crashes"
run_target() {
  local t="$1" work="$build/corpus/$1" log="$build/fuzz_$1.log" start="$SECONDS"
  mkdir -p "$work"
  if "$build/tests/fuzz/fuzz_$t" "$(bound_of "$t")" -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/crashes/$t-" \
       "$work" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    echo "ok $((SECONDS - start))" >"$log.result"
  else
    echo failed >"$log.result"
  fi
}

# At most one target per core at a time, in the table's order.
slots="$(nproc)"
for t in "${targets[@]}"; do
  rm -f "$build/fuzz_$t.log.result"
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  run_target "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
  log="$build/fuzz_$t.log"
  result="$(cat "$log.result" 2>/dev/null || true)"
  if [ "${result%% *}" = ok ]; then
    inputs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
    echo "fuzz: $t ok ($inputs inputs in ${result#ok }s)"
  else
    echo "fuzz: $t FAILED; the log follows, the input is in $build/crashes/"
    tail -40 "$log"
    failed=1
  fi
done
exit "$failed"
