#!/usr/bin/env bash
# Time from call to title against a loopback stream of 24,000 bytes/s with icy-metaint
# 16000: `ondalume --call get_metadata` beside a raw-socket reader that reads just enough
# bytes (the floor) and ffprobe; the reader linked alone, without the program around it;
# 100 concurrent calls through one `--stdio` process beside one call, and 100 raw readers
# beside one; peak memory of one `--call get_metadata`. Run after scripts/build.sh
# (BUILD_DIR picks another build folder, RUNS the number of timed runs).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
runs=${RUNS:-10}
work=$(mktemp -d)
source bench/lib/station.sh
cleanup() {
  stop_station
  rm -rf "$work"
}
trap cleanup EXIT

echo "== building the bench helpers"
c++ -O2 -std=c++20 bench/metadata/floor_reader.cpp -o "$work/floor_reader"
c++ -O2 -std=c++20 -Isrc -I"$build/generated" bench/metadata/reader_alone.cpp \
  "$build/libondalume_lookups.a" "$build/libondalume_base.a" \
  $(pkg-config --libs libcurl libutf8proc) -pthread -o "$work/reader_alone"
start_station "$work" "Artista Bench - Musica Bench"
url=$station_url
port=${url##*:}; port=${port%%/*}

echo "== time to title ($runs runs each)"
hyperfine --runs "$runs" --warmup 1 --style basic --export-json "$work/times.json" \
  -n floor "$work/floor_reader $port /stream" \
  -n ondalume "$build/ondalume --call get_metadata '{\"streamUrl\":\"$url\"}'" \
  -n reader-alone "$work/reader_alone $url" \
  -n ffprobe "ffprobe -v error -show_entries format_tags=StreamTitle -of default=nw=1:nk=1 $url" \
  -n floor-100 "$work/floor_reader $port /stream 100" \
  >/dev/null
# A call that fails before any network: what the program costs before the reader runs.
hyperfine --runs "$runs" --style basic -i --export-json "$work/startup.json" \
  -n startup "$build/ondalume --call get_metadata '{\"streamUrl\":\"ftp://x\"}'" >/dev/null
startup=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' \
  "$work/startup.json")

echo "== 100 concurrent calls through one --stdio process"
concurrency=$(python3 bench/metadata/concurrency.py "$build/ondalume" "$url" 3)

echo "== peak memory"
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
mem_ondalume=$(peak "$build/ondalume" --call get_metadata "{\"streamUrl\":\"$url\"}")
mem_alone=$(peak "$work/reader_alone" "$url")
mem_floor=$(peak "$work/floor_reader" "$port" /stream)
mem_ffprobe=$(peak ffprobe -v error -show_entries format_tags=StreamTitle "$url")

python3 - "$work/times.json" "$startup" "$concurrency" "$mem_ondalume" "$mem_alone" "$mem_floor" "$mem_ffprobe" <<'PY'
import json, sys
times = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
startup = float(sys.argv[2])
conc = json.loads(sys.argv[3])
mem = dict(zip(["ondalume --call", "reader alone", "floor", "ffprobe"], map(int, sys.argv[4:8])))
floor = times["floor"]["mean"]
print()
print(f"{'time to title':<34}{'mean s':>9}{'stddev':>9}{'x floor':>9}")
for name in ["floor", "ondalume", "reader-alone", "ffprobe"]:
    r = times[name]
    print(f"{name:<34}{r['mean']:>9.3f}{r['stddev']:>9.3f}{r['mean'] / floor:>9.3f}")
print(f"{'ondalume start-up (no network)':<34}{startup:>9.3f}")
print()
print(f"{'--stdio, 1 call':<34}{conc['single']:>9.3f}")
print(f"{'--stdio, 100 concurrent calls':<34}{conc['hundred']:>9.3f}{conc['hundred'] / conc['single']:>8.3f}x")
f1, f100 = times["floor"]["mean"], times["floor-100"]["mean"]
print(f"{'floor, 100 readers on threads':<34}{f100:>9.3f}{f100 / f1:>8.3f}x   (the server and machine limit)")
print()
print(f"{'peak memory':<34}{'MB':>9}")
for name, kb in mem.items():
    print(f"{name:<34}{kb / 1024:>9.1f}")
PY
