#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a short,
# bounded time over its seed corpus in tests/fuzz/corpus/<target>/. New inputs the
# fuzzer finds go to build-fuzz/corpus/<target>/ (the checked-in seeds stay as they
# are); a crash leaves its input in build-fuzz/crashes/ and fails the script.
#   FUZZ_SECONDS   time per target (default 15)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
seconds="${FUZZ_SECONDS:-15}"
targets=(json base64 utf8 level_file proto_reader savegame read_world recording level_import shader poly older_level markup)

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBRINDLEMARK_FUZZ=ON -DBRINDLEMARK_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers

mkdir -p build-fuzz/crashes
failed=0
for t in "${targets[@]}"; do
  work="build-fuzz/corpus/$t"
  log="build-fuzz/fuzz_$t.log"
  mkdir -p "$work"
  if build-fuzz/tests/fuzz/"fuzz_$t" -max_total_time="$seconds" -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/crashes/$t-" \
       "$work" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
    echo "fuzz: $t ok ($runs inputs in ${seconds}s)"
  else
    echo "fuzz: $t FAILED; the log follows, the input is in build-fuzz/crashes/"
    tail -40 "$log"
    failed=1
  fi
done
exit "$failed"
