#!/usr/bin/env bash
# Fuzzes every parser of outside input with libFuzzer (ASan + UBSan), one target at a time:
#   scripts/fuzz.sh [seconds-per-target] [target...]
# Builds build-fuzz with clang when needed. Each target runs on a fresh copy of its seeds
# (fuzz/seeds/<target>/; the committed corpus never grows here) with its dictionary, and a
# slow input (ONDALUME_FUZZ_TIMEOUT s, default 10), a leak or more memory than
# ONDALUME_FUZZ_RSS_MB (default 2048) count as crashes. With ONDALUME_FUZZ_RUNS set, a target
# also stops after that many executions. Prints executions, exec/s and crashes per target; the
# crashing inputs are kept under artifacts/fuzz/. Exits 1 on any crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
build_dir=build-fuzz
timeout_s=${ONDALUME_FUZZ_TIMEOUT:-10}
rss_mb=${ONDALUME_FUZZ_RSS_MB:-2048}

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
nice -n 5 cmake --build "$build_dir" -j 2 >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

artifacts="${ONDALUME_ARTIFACTS:-$PWD/artifacts}/fuzz"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for target in "${targets[@]}"; do
  program="$build_dir/fuzz_$target"
  [ -x "$program" ] || { echo "no fuzz target named $target" >&2; exit 2; }
  corpus="$work/$target"
  mkdir -p "$corpus"
  cp fuzz/seeds/"$target"/* "$corpus"/
  options=(-max_total_time="$seconds" -timeout="$timeout_s" -rss_limit_mb="$rss_mb" -max_len=8192
           -print_final_stats=1 -artifact_prefix="$artifacts/$target-")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  [ -n "${ONDALUME_FUZZ_RUNS:-}" ] && options+=(-runs="$ONDALUME_FUZZ_RUNS")
  log="$work/$target.log"
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    nice -n 5 "$program" "${options[@]}" "$corpus" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  crashes=0
  if [ "$status" -ne 0 ]; then
    crashes=1
    failed=1
    cp "$log" "$artifacts/$target.log"
  fi
  printf '%-16s %12s executions %8s exec/s %2d crashes\n' "$target" "${runs:-?}" "${speed:-?}" "$crashes"
  if [ "$status" -ne 0 ]; then
    grep -E '^(==[0-9]+==ERROR|SUMMARY|property broken|ALARM|.*runtime error)' "$log" | head -5 || true
    grep -E "Test unit written to" "$log" | head -1 || true
  fi
done
exit "$failed"
