#!/usr/bin/env bash
# The recorder and the metadata reader against a real ICY radio server: Debian's icecast2,
# fed by FFmpeg, its song title changed through icecast's admin interface while
# `ondalume --stdio` records. The recording must be a sound MP3 (mp3val, ffprobe) holding one
# chapter per title, the second where the title changed.
# Usage: tests/icecast/run.sh [BUILD_DIR] (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program="$(cd "${1:-$root/build}" && pwd)/ondalume"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port"
admin_password=admin-teste
source_password=fonte-teste
mkdir -p "$work/log" "$work/recordings"
# icecast2 refuses to run as root unless it is told whom to become.
owner=""
if [ "$(id -u)" -eq 0 ]; then
  owner="<changeowner><user>nobody</user><group>nogroup</group></changeowner>"
  chmod 755 "$work"
  chmod 777 "$work/log"
fi
cat >"$work/icecast.xml" <<EOF
<icecast>
  <limits><sources>1</sources></limits>
  <authentication>
    <source-password>$source_password</source-password>
    <admin-user>admin</admin-user>
    <admin-password>$admin_password</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>$port</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <paths>
    <logdir>$work/log</logdir>
    <webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot>
  </paths>
  <logging><errorlog>error.log</errorlog><accesslog>access.log</accesslog><loglevel>2</loglevel></logging>
  <security><chroot>0</chroot>$owner</security>
</icecast>
EOF
icecast2 -c "$work/icecast.xml" >"$work/icecast.out" 2>&1 &
pids+=($!)
wait_until() {  # SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $deadline ] || return 1; sleep 0.2; done
}
wait_until 15 curl -sf -o /dev/null "$base/status-json.xsl" || fail "icecast2 did not start: $(cat "$work/icecast.out")"

ffmpeg -hide_banner -loglevel error -re -f lavfi -i "sine=frequency=440:sample_rate=44100" \
  -c:a libmp3lame -b:a 128k -content_type audio/mpeg -f mp3 \
  "icecast://source:$source_password@127.0.0.1:$port/radio" &
pids+=($!)
on_air() { curl -sf "$base/status-json.xsl" | grep -q '"listenurl"'; }
wait_until 15 on_air || fail "FFmpeg's source did not reach icecast2"
set_title() {
  curl -sf -o /dev/null -u "admin:$admin_password" -G "$base/admin/metadata" \
    --data-urlencode mount=/radio --data-urlencode mode=updinfo --data-urlencode "song=$1"
}
set_title "Artista Um - Primeira Canção" || fail "icecast2 refused the title"

echo "== the metadata reader reads the title icecast2 sends"
metadata=$("$program" --call get_metadata "{\"streamUrl\":\"$base/radio\"}") || fail "get_metadata: $metadata"
grep -qF '"Artista Um - Primeira Canção"' <<<"$metadata" || fail "get_metadata answered $metadata"

echo "== a recording holds one chapter per title, the second where the title changed"
{
  echo "{\"id\":1,\"cmd\":\"start_recording\",\"args\":{\"radioName\":\"Rádio Icecast\",\"streamUrl\":\"$base/radio\",\"outputDir\":\"$work/recordings\"}}"
  sleep 6
  set_title "Artista Dois - Segunda Canção"
  sleep 6
  echo '{"id":2,"cmd":"stop_recording","args":{}}'
} | "$program" --stdio >"$work/answers.jsonl"
grep -q '"id":1,"ok"' "$work/answers.jsonl" || fail "start_recording: $(cat "$work/answers.jsonl")"
grep -q '"id":2,"ok"' "$work/answers.jsonl" || fail "stop_recording: $(cat "$work/answers.jsonl")"
files=("$work/recordings"/*.mp3)
[ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || fail "recordings: $(ls -A "$work/recordings")"
recording=${files[0]}

mp3val "$recording" >"$work/mp3val.out" 2>&1 || true
grep -qE '^(WARNING|PROBLEM)' "$work/mp3val.out" && fail "mp3val: $(cat "$work/mp3val.out")"
seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$recording")
python3 - "$seconds" <<'EOF' || fail "the recording lasts $seconds s"
import sys
sys.exit(0 if 10 <= float(sys.argv[1]) <= 14 else 1)
EOF
ffprobe -v error -show_chapters -of json "$recording" >"$work/chapters.json"
python3 - "$work/chapters.json" "$seconds" <<'EOF' || fail "chapters: $(cat "$work/chapters.json")"
import json, sys
chapters = json.load(open(sys.argv[1]))["chapters"]
titles = [c["tags"]["title"] for c in chapters]
assert titles == ["Artista Um - Primeira Canção", "Artista Dois - Segunda Canção"], titles
assert float(chapters[0]["start_time"]) == 0
# icecast2 starts each listener with a burst of the audio before it, so the change is placed
# from the end: 6 s of audio followed it before the stop, give or take the 2 s allowed.
tail = float(sys.argv[2]) - float(chapters[1]["start_time"])
assert 4 <= tail <= 8, tail
EOF
echo "icecast cases: all passed"
