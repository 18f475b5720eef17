#!/usr/bin/env bash
# Long fuzzing runs: bench/fuzz/run.sh [seconds-per-target] [target...] (default 600 s, every
# target). Prints executions, exec/s and crashes per target, then the reference measured in
# the same run: a bare JSON parse under the same sanitizers on the ranking seeds.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
shift || true

status=0
scripts/fuzz.sh "$seconds" "$@" || status=$?

reference=build-fuzz/bench_json_parse_only
if [ ! -x "$reference" ] || [ bench/fuzz/json_parse_only.cpp -nt "$reference" ]; then
  nice -n 5 clang++-14 -std=c++20 -O2 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    bench/fuzz/json_parse_only.cpp -o "$reference"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp fuzz/seeds/daily_ranking/* "$work"/
reference_seconds=$((seconds < 60 ? seconds : 60))
nice -n 5 "$reference" -max_total_time="$reference_seconds" -max_len=8192 -print_final_stats=1 \
  -dict=fuzz/daily_ranking.dict "$work" >"$work/log" 2>&1 || true
printf '%-16s %12s executions %8s exec/s (reference: JSON parse alone, %d s)\n' json_parse_only \
  "$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")" \
  "$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")" "$reference_seconds"
exit "$status"
