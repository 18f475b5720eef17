#!/usr/bin/env bash
# Recordings over time, each figure beside a bare FFmpeg doing the same in the same run:
#   1. one long recording (SOAK_MINUTES, default 60) from a loopback stream sent in real time:
#      the program's resident memory and open descriptors at the first minute and at the end,
#      beside a bare FFmpeg with the same arguments recording the same stream meanwhile;
#   2. SOAK_CYCLES (default 50) start/stop cycles in a row through one `--stdio` program, every
#      file checked by ffprobe, the time per cycle beside a bare FFmpeg started and sent "q".
# Run after scripts/build.sh; BUILD=<folder> picks another build. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/../.."
program="$PWD/${BUILD:-build}/ondalume"
[ -x "$program" ] || { echo "build the program first (scripts/build.sh)"; exit 1; }
minutes=${SOAK_MINUTES:-60}
cycles=${SOAK_CYCLES:-50}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export ONDALUME_FFMPEG=  # the ffmpeg on PATH, as the reference uses

# A radio: the same MP3 looped to every listener at 128 kbit/s, paced in 100 ms slices.
ffmpeg -hide_banner -loglevel error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" \
  -c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0 "$work/tone.mp3"
python3 - "$work/tone.mp3" "$work/port" <<'EOF' &
import http.server, socketserver, sys, time
data = open(sys.argv[1], 'rb').read()
class Radio(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200); self.send_header('Content-Type', 'audio/mpeg'); self.end_headers()
        at, step = 0, 128000 // 8 // 10
        try:
            while True:
                chunk = (data + data)[at:at + step]; at = (at + step) % len(data)
                self.wfile.write(chunk); time.sleep(0.1)
        except (BrokenPipeError, ConnectionResetError):
            pass
    def log_message(self, *args): pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer): daemon_threads = True
server = Server(('127.0.0.1', 0), Radio)
open(sys.argv[2], 'w').write(str(server.server_address[1]))
server.serve_forever()
EOF
pids+=($!)
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$work/port")/live"

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
fds() { ls "/proc/$1/fd" | wc -l; }

echo "== 1. a ${minutes}-minute recording: resident memory and descriptors, first minute vs end"
mkfifo "$work/input"
"$program" --stdio < "$work/input" > "$work/answers" &
backend=$!; pids+=($backend)
exec 3>"$work/input"
echo "{\"id\":1,\"cmd\":\"start_recording\",\"args\":{\"radioName\":\"Soak\",\"streamUrl\":\"$url\",\"outputDir\":\"$work/long\"}}" >&3
ffmpeg -hide_banner -loglevel error -y -reconnect 1 -reconnect_streamed 1 -reconnect_delay_max 8 \
  -i "$url" -vn -c:a libmp3lame -b:a 192k -flush_packets 1 "$work/bare.mp3" < /dev/null &
bare=$!; pids+=($bare)
sleep 60
first_rss=$(rss_kb "$backend"); first_fds=$(fds "$backend")
bare_first_rss=$(rss_kb "$bare"); bare_first_fds=$(fds "$bare")
peak_rss=$first_rss
for _ in $(seq $(( (minutes - 1) * 6 ))); do
  sleep 10
  now=$(rss_kb "$backend"); [ "$now" -gt "$peak_rss" ] && peak_rss=$now
done
last_rss=$(rss_kb "$backend"); last_fds=$(fds "$backend")
bare_last_rss=$(rss_kb "$bare"); bare_last_fds=$(fds "$bare")
echo '{"id":2,"cmd":"stop_recording","args":{}}' >&3
kill -INT "$bare"; wait "$bare" || true
echo "program:    RSS ${first_rss} kB -> ${last_rss} kB ($(( last_rss - first_rss )) kB; peak ${peak_rss} kB), descriptors ${first_fds} -> ${last_fds}"
echo "bare FFmpeg: RSS ${bare_first_rss} kB -> ${bare_last_rss} kB ($(( bare_last_rss - bare_first_rss )) kB), descriptors ${bare_first_fds} -> ${bare_last_fds}"
sleep 1
long=$(ls "$work/long"/*.mp3)
probe() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
echo "recorded: $(probe "$long") s; bare FFmpeg: $(probe "$work/bare.mp3") s"

echo "== 2. ${cycles} start/stop cycles in a row (2 s of audio each), every file through ffprobe"
started=$(date +%s.%N)
for i in $(seq "$cycles"); do
  echo "{\"id\":$((10 + 2 * i)),\"cmd\":\"start_recording\",\"args\":{\"radioName\":\"Ciclo $i\",\"streamUrl\":\"$url\",\"outputDir\":\"$work/cycles\"}}" >&3
  sleep 2
  echo "{\"id\":$((11 + 2 * i)),\"cmd\":\"stop_recording\",\"args\":{}}" >&3
done
# the last stop has answered once the ids have all come back
for _ in $(seq 300); do grep -q "\"id\":$((11 + 2 * cycles))," "$work/answers" && break; sleep 0.1; done
ours=$(python3 -c "import time; print(time.time() - $started)")
exec 3>&-
wait "$backend"
started=$(date +%s.%N)
for i in $(seq "$cycles"); do
  mkfifo "$work/q$i"
  ffmpeg -hide_banner -loglevel error -y -reconnect 1 -reconnect_streamed 1 -reconnect_delay_max 8 \
    -i "$url" -vn -c:a libmp3lame -b:a 192k -flush_packets 1 "$work/bare-$i.mp3" < "$work/q$i" &
  exec 4>"$work/q$i"
  sleep 2
  echo q >&4; exec 4>&-
  wait $!
done
reference=$(python3 -c "import time; print(time.time() - $started)")
# Playable: ffprobe reads more than half a second of audio.
count_playable() {  # FILE...: how many are playable, and the shortest of those
  local count=0 shortest="" file seconds
  for file in "$@"; do
    seconds=$(probe "$file" 2>/dev/null || true)
    if [ -n "$seconds" ] && python3 -c "import sys; sys.exit(0 if float('$seconds') > 0.5 else 1)"; then
      count=$((count + 1))
      shortest=$(python3 -c "print(min(float('$seconds'), float('${shortest:-1e9}')))")
    fi
  done
  echo "playable: $count (shortest ${shortest:-none} s)"
}
for file in "$work/cycles"/*.mp3; do
  echo "  $(basename "$file"): $(probe "$file" 2>/dev/null || echo unreadable) s, $(stat -c %s "$file") bytes"
done
echo "program:     files: $(ls "$work/cycles" | wc -l), $(count_playable "$work/cycles"/*.mp3), errors: $(grep -c '"err"' "$work/answers" || true)"
echo "bare FFmpeg: files: $(ls "$work"/bare-*.mp3 | wc -l), $(count_playable "$work"/bare-*.mp3)"
python3 -c "import sys; o,r,n=map(float,sys.argv[1:]); print(f'per cycle: {o/n:.2f} s vs bare FFmpeg {r/n:.2f} s -> {o/r:.2f}x')" "$ours" "$reference" "$cycles"
