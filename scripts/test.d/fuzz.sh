#!/usr/bin/env bash
# Runs each libFuzzer target for a short, bounded time over its seed corpus in
# tests/fuzz/corpus/<target>/. The targets live in the sanitizer build that scripts/test makes
# (build-asan/: clang with AddressSanitizer, UBSan and libFuzzer's instrumentation); they are
# built here too if they are not yet. As many targets run at once as there are cores, each
# alone on one. New inputs the fuzzer finds go to build-asan/corpus/<target>/ (the checked-in
# seeds stay as they are); a crash leaves its input in build-asan/crashes/ and fails the script.
#   FUZZ_SECONDS   time per target (default 15), times the target's share below
# A new target: brindlemark_fuzzer(...) in tests/fuzz/CMakeLists.txt and its name in this list.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
seconds="${FUZZ_SECONDS:-15}"
targets=(json base64 utf8 level_file proto_reader savegame read_world recording level_import shader poly older_level markup)
# Time shares in percent (100 if not listed). The library code that these targets' inputs run
# through carries the sanitizers and the coverage instrumentation too, which makes each input
# dearer: each gets enough more time to run at least as many inputs as when only its own sources
# were instrumented (measured side by side, with a margin).
declare -A share=([json]=150 [level_file]=170 [proto_reader]=130 [savegame]=160 [read_world]=280
                  [recording]=150 [level_import]=420)
time_of() { echo $(( seconds * ${share[$1]:-100} / 100 )); }

build=build-asan
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DBRINDLEMARK_SANITIZE=ON -DBRINDLEMARK_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target fuzzers

mkdir -p "$build/crashes"
run_target() {
  local t="$1" work="$build/corpus/$1" log="$build/fuzz_$1.log"
  mkdir -p "$work"
  if "$build/tests/fuzz/fuzz_$t" -max_total_time="$(time_of "$t")" -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/crashes/$t-" \
       "$work" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    echo ok >"$log.result"
  else
    echo failed >"$log.result"
  fi
}

# At most one target per core at a time, the longest first; the results are reported in the
# list's order.
slots="$(nproc)"
for t in $(for t in "${targets[@]}"; do echo "$(time_of "$t") $t"; done | sort -rn | cut -d' ' -f2); do
  rm -f "$build/fuzz_$t.log.result"
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  run_target "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
  log="$build/fuzz_$t.log"
  if [ "$(cat "$log.result" 2>/dev/null)" = ok ]; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
    echo "fuzz: $t ok ($runs inputs in $(time_of "$t")s)"
  else
    echo "fuzz: $t FAILED; the log follows, the input is in $build/crashes/"
    tail -40 "$log"
    failed=1
  fi
done
exit "$failed"
