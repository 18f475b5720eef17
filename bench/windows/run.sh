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
source bench/lib/station.sh
cleanup() {
  stop_station
  rm -rf "$work"
}
trap cleanup EXIT

start_station "$work" "Artista Bench - Música Bench"
url=$station_url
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
    print(f"{name:<40}{r[name]['mean']:>8.3f} s ±{r[name]['stddev'] or 0:.3f}")
print(f"{'wine without its start-up':<40}{r['wine']['mean'] - r['wine-start']['mean']:>8.3f} s")
PY

echo "== 2. and 3. recording ${MINUTES:-60} min through ffmpeg.exe, a cut, list_recordings"
python3 bench/windows/record.py "$linux" "$windows" "$url" "$work" "${MINUTES:-60}"
