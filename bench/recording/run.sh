#!/usr/bin/env bash
# The recording engine against its references, measured in the same run:
#   1. list_recordings over a folder of 10,000 MP3 files, beside `ls -l` on that folder;
#   2. the program's own CPU while a recording runs (FFmpeg's encoding shown apart);
#   3. a cut through trim_recording (after the listing that lets a page cut in that folder),
#      beside the same FFmpeg command run directly.
# The program links the desktop shell's libraries, so its start alone costs more than `ls`;
# the figures "without start" subtract the same command's run on nothing (an empty folder,
# the listing alone) measured in the same run.
# Run after scripts/build.sh; BUILD=<folder> picks another build.
set -euo pipefail
cd "$(dirname "$0")/../.."
program="$PWD/${BUILD:-build}/ondalume"
[ -x "$program" ] || { echo "build the program first (scripts/build.sh)"; exit 1; }
work=$(mktemp -d)
cleanup() {
  [ -n "${radio_pid:-}" ] && kill "$radio_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export ONDALUME_FFMPEG=  # always the ffmpeg on PATH, as the reference uses

mean_of() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["mean"])' "$@"; }
ratio() { python3 -c 'import sys; a,b=map(float,sys.argv[1:]); print(f"{a*1000:.1f} ms vs {b*1000:.1f} ms -> {a/b:.2f}x")' "$@"; }

echo "== 1. list_recordings over 10,000 MP3 files vs ls -l"
mkdir "$work/list" "$work/empty"
(cd "$work/list" && seq -f "Radio %05g - 2024-05-01 14-05.mp3" 1 10000 | xargs -d '\n' touch)
hyperfine --style basic --warmup 3 --runs 20 --export-json "$work/list.json" \
  -n list_recordings "$program --call list_recordings '{\"outputDir\":\"$work/list\"}' > /dev/null" \
  -n "ls -l" "ls -l '$work/list' > /dev/null" \
  -n "list_recordings (empty)" "$program --call list_recordings '{\"outputDir\":\"$work/empty\"}' > /dev/null" \
  -n "ls -l (empty)" "ls -l '$work/empty' > /dev/null" >/dev/null
list_ms=$(mean_of "$work/list.json" 0); ls_ms=$(mean_of "$work/list.json" 1)
list_start=$(mean_of "$work/list.json" 2); ls_start=$(mean_of "$work/list.json" 3)
echo "list_recordings vs ls -l: $(ratio "$list_ms" "$ls_ms")"
echo "without start: $(ratio "$(python3 -c "print($list_ms-$list_start)")" "$(python3 -c "print($ls_ms-$ls_start)")")"

echo "== 2. CPU of the program while a recording runs (10 s)"
port=$((20000 + RANDOM % 20000))
ffmpeg -hide_banner -loglevel error -re -f lavfi -i "sine=frequency=440:sample_rate=44100" \
  -c:a libmp3lame -b:a 128k -f mp3 -listen 1 "http://127.0.0.1:$port/live" </dev/null 2>/dev/null &
radio_pid=$!
sleep 1
mkfifo "$work/input"
"$program" --stdio < "$work/input" > "$work/answers" &
backend=$!
exec 3>"$work/input"
echo "{\"id\":1,\"cmd\":\"start_recording\",\"args\":{\"radioName\":\"Bench\",\"streamUrl\":\"http://127.0.0.1:$port/live\",\"outputDir\":\"$work/rec\"}}" >&3
recorder=
for _ in $(seq 200); do  # a loaded machine may take a while to start FFmpeg
  recorder=$(pgrep -P "$backend" ffmpeg || true)
  [ -n "$recorder" ] && break
  sleep 0.1
done
[ -n "$recorder" ] || { echo "the recording did not start"; cat "$work/answers"; exit 1; }
sleep 1
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
ticks=$(getconf CLK_TCK)
own_before=$(cpu_ticks "$backend"); ffmpeg_before=$(cpu_ticks "$recorder")
sleep 10
own_after=$(cpu_ticks "$backend"); ffmpeg_after=$(cpu_ticks "$recorder")
echo '{"id":2,"cmd":"stop_recording","args":{}}' >&3
exec 3>&-
wait "$backend"
python3 -c 'import sys; o,f,t=map(float,sys.argv[1:]); print(f"program: {o/t/10*100:.2f} % of one core; FFmpeg encoding (excluded): {f/t/10*100:.2f} %")' \
  "$((own_after - own_before))" "$((ffmpeg_after - ffmpeg_before))" "$ticks"
cat "$work/answers" | head -2

echo "== 3. a cut through trim_recording vs the same FFmpeg command"
mkdir "$work/cut"
ffmpeg -hide_banner -loglevel error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=600" \
  -c:a libmp3lame -b:a 192k "$work/cut/Source.mp3"
# A page may cut only inside a folder the program has listed: the call follows a listing.
list_call="{\"id\":1,\"cmd\":\"list_recordings\",\"args\":{\"outputDir\":\"$work/cut\"}}"
trim_call="{\"id\":2,\"cmd\":\"trim_recording\",\"args\":{\"inputPath\":\"$work/cut/Source.mp3\",\"startSeconds\":60,\"endSeconds\":300}}"
hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/cut.json" \
  --prepare "rm -f '$work/cut/Source - editado'*.mp3 '$work/cut/direct.mp3'" \
  -n trim_recording "printf '%s\n%s\n' '$list_call' '$trim_call' | $program --stdio > /dev/null" \
  -n ffmpeg "ffmpeg -hide_banner -loglevel error -nostdin -i '$work/cut/Source.mp3' -ss 60.000 -t 240.000 -map 0:a:0 -vn -c:a libmp3lame -b:a 192k -y '$work/cut/direct.mp3'" \
  -n "program start" "printf '%s\n' '$list_call' | $program --stdio > /dev/null" >/dev/null
cut_ms=$(mean_of "$work/cut.json" 0); ffmpeg_ms=$(mean_of "$work/cut.json" 1); start_ms=$(mean_of "$work/cut.json" 2)
echo "trim_recording vs ffmpeg: $(ratio "$cut_ms" "$ffmpeg_ms")"
echo "without start: $(ratio "$(python3 -c "print($cut_ms-$start_ms)")" "$ffmpeg_ms")"
