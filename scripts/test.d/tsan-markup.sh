#!/usr/bin/env bash
# Builds the markup box's tests under ThreadSanitizer in build-tsan-markup/ and runs them: the
# box loads and formats on worker threads, so its lifecycle tests (deletion while loading, many
# boxes at once, reloads) must be free of races. The pixel tests are left out (no display).
# Every library is instrumented; they are compiled at -O1 with line tables (-g1), which is all
# the sanitizer's reports need. The build makes no data (BRINDLEMARK_MAKE_DATA=OFF): the tests
# run here read none, so the data makers are neither built under the sanitizer nor run. With the argument "build" it only builds (scripts/test builds it
# alongside its other steps).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"

cmake -S . -B build-tsan-markup -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLEMARK_BENCH=OFF \
  -DBRINDLEMARK_MAKE_DATA=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan-markup -j "$(nproc)" --target markup_tests
[ "${1:-}" != build ] || exit 0

# setarch -R: this compiler's ThreadSanitizer cannot map its shadow memory under the address
# randomisation of newer kernels.
launch=()
if command -v setarch >/dev/null; then launch=(setarch "$(uname -m)" -R); fi
BRINDLEMARK_TESTING=1 \
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/markup/markup_tsan.supp" \
  "${launch[@]}" build-tsan-markup/tests/markup_tests --gtest_filter=-MarkupPixelTest.*
echo "tsan-markup: ok"
