#!/usr/bin/env bash
# Verifies a recording twice with the tick trace on (QJT_REPLAY_TRACE) and checks the trace: one
# "update hash hash" line for every update the verifier matched, the same in both runs.
# Usage: run_trace_test.sh PROGRAM RECORDING
set -u
program="$1"
recording="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir="$(mktemp -d /tmp/brindlemark-trace-XXXXXX)"
trap 'rm -rf "$dir"' EXIT

for run in 1 2; do
  if ! bash "$here/run_tool_test.sh" "$program" 0 "^REPLAY PASSED" QJT_REPLAY="$recording" \
       QJT_REPLAY_TRACE="$dir/trace$run" >"$dir/out$run"; then
    cat "$dir/out$run"
    exit 1
  fi
done
matched="$(sed -nE 's/^REPLAY +([0-9]+) updates matched.*/\1/p' "$dir/out1")"
lines="$(wc -l <"$dir/trace1")"
if grep -qvE '^[0-9]+ [0-9a-f]{8} [0-9a-f]{8}$' "$dir/trace1"; then
  echo "FAIL: a trace line is not \"update hash hash\":"
  grep -vE '^[0-9]+ [0-9a-f]{8} [0-9a-f]{8}$' "$dir/trace1" | head -3
  exit 1
fi
if [ -z "$matched" ] || [ "$lines" != "$matched" ]; then
  echo "FAIL: $lines trace lines for ${matched:-no} matched updates"
  exit 1
fi
if ! cmp -s "$dir/trace1" "$dir/trace2"; then
  echo "FAIL: the two runs traced differently"
  exit 1
fi
echo "TRACE $lines updates, the same in both runs"
