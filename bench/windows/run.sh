#!/usr/bin/env bash
# The Windows build under Wine beside the Linux build, on the same loopback stream and in the
# same run:
#   1. get_metadata's time to the first title (and Wine's own start-up, a call that fails
#      before any network);
#   2. a recording of MINUTES minutes (60 by default) through ffmpeg.exe, started and stopped
#      over --stdio, with the program's memory at the first and the last minute, beside the
#      Linux program recording the same stream at the same time;
#   3. a cut of that recording, and list_recordings of its folder, whose name has accents.
# Run after scripts/build.sh and scripts/build-windows.sh. BUILD, WINDOWS_BUILD pick other
# build folders, RUNS the number of timed runs of 1.
set -euo pipefail
cd "$(dirname "$0")/../.."
linux="$PWD/${BUILD:-build}/ondalume"
windows="$PWD/${WINDOWS_BUILD:-build-windows}/ondalume.exe"
for program in "$linux" "$windows"; do
  [ -f "$program" ] || { echo "missing $program: build it first"; exit 1; }
done
work=$(mktemp -d)
server_pid=
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$server_pid" ] && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

c++ -O2 -std=c++20 -Itests/cpp bench/metadata/icy_serve.cpp tests/cpp/support/icy_server.cpp \
  tests/cpp/support/test_server.cpp -pthread -o "$work/icy_serve"
# 192 kbit/s CBR MP3 is 24,000 bytes/s: the stream plays in real time.
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=30 -ac 2 -ar 44100 -b:a 192k "$work/tone.mp3"
mkfifo "$work/hold"
"$work/icy_serve" "$work/tone.mp3" 24000 16000 "Artista Bench - Música Bench" \
  <"$work/hold" >"$work/url" &
server_pid=$!
exec 3>"$work/hold"
until [ -s "$work/url" ]; do sleep 0.05; done
url=$(cat "$work/url")
wine=tests/windows/wine.sh
$wine cmd /c exit 0 >/dev/null 2>&1 || true  # the Wine prefix, made once

echo "== 1. time to the first title (${RUNS:-10} runs each)"
hyperfine --runs "${RUNS:-10}" --warmup 1 --style basic --export-json "$work/title.json" -i \
  -n linux "$linux --call get_metadata '{\"streamUrl\":\"$url\"}'" \
  -n wine "$wine $windows --call get_metadata '{\"streamUrl\":\"$url\"}'" \
  -n wine-start "$wine $windows --call get_metadata '{\"streamUrl\":\"ftp://x\"}'" >/dev/null
python3 - "$work/title.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
for name in ["linux", "wine", "wine-start"]:
    print(f"{name:<40}{r[name]['mean']:>8.3f} s ±{r[name]['stddev']:.3f}")
print(f"{'wine without its start-up':<40}{r['wine']['mean'] - r['wine-start']['mean']:>8.3f} s")
PY

echo "== 2. and 3. recording ${MINUTES:-60} min through ffmpeg.exe, a cut, list_recordings"
python3 bench/windows/record.py "$linux" "$windows" "$url" "$work" "${MINUTES:-60}"
