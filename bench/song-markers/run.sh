#!/usr/bin/env bash
# Song markers against their references, measured in the same run:
#   1. writing 60 chapters and the tags into a 60-minute 192 kbit/s recording (a new file
#      beside it, renamed over it), beside a bare `ffmpeg -c copy` of the same file;
#   2. the title follower's CPU while it follows a 128 kbit/s loopback station (a metadata
#      block every second), beside curl reading the same stream for the same time.
# Run after scripts/build.sh; BUILD=<folder> picks another build, SECONDS_FOLLOWED the length
# of part 2 (60 by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
seconds=${SECONDS_FOLLOWED:-60}
work=$(mktemp -d)
cleanup() {
  [ -n "${radio_pid:-}" ] && kill "$radio_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

c++ -O2 -std=c++20 -Isrc -I"$build/generated" bench/song-markers/markers_bench.cpp \
  "$build/libondalume_recording.a" "$build/libondalume_lookups.a" "$build/libondalume_base.a" \
  $(pkg-config --libs libcurl libutf8proc glib-2.0) -pthread -o "$work/markers_bench"
source bench/lib/station.sh
build_icy_serve "$work"

echo "== 1. chapters into a 60-minute recording vs ffmpeg -c copy"
ffmpeg -hide_banner -loglevel error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3600" \
  -c:a libmp3lame -b:a 192k "$work/hour.mp3"
ls -l "$work/hour.mp3" | awk '{print "recording: " $5 " bytes"}'
hyperfine --style basic --warmup 2 --runs 10 --export-json "$work/write.json" \
  -n "chapters" "'$work/markers_bench' write '$work/hour.mp3' 60" \
  -n "ffmpeg -c copy" "ffmpeg -hide_banner -loglevel error -y -i '$work/hour.mp3' -map 0 -c copy '$work/copy.mp3'" >/dev/null
python3 - "$work/write.json" <<'PY'
import json, sys
chapters, copy = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
print(f"chapters {chapters*1000:.0f} ms vs ffmpeg -c copy {copy*1000:.0f} ms -> {chapters/copy:.2f}x")
PY
ffprobe -v error -show_chapters -of csv=p=0 "$work/hour.mp3" | wc -l | awk '{print "chapters ffprobe sees: " $1}'

echo "== 2. the title follower for $seconds s on a 128 kbit/s station vs curl on the same stream"
ffmpeg -hide_banner -loglevel error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=20" \
  -c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0 "$work/tone.mp3"
exec 3> >("$work/icy_serve" "$work/tone.mp3" 16000 16000 "Artista Bench - Musica Bench" > "$work/url")
radio_pid=$!
until [ -s "$work/url" ]; do sleep 0.1; done
url=$(cat "$work/url")
"$work/markers_bench" follow "$url" "$seconds"
/usr/bin/time -f "curl: %e s, %U s user + %S s system -> %P of one core" \
  timeout "$seconds" curl -s --http0.9 -H "Icy-MetaData: 1" -o /dev/null "$url" || true
