#!/usr/bin/env bash
# The desktop bridge's call cost: 300 sequential calls of an instant command from the main
# window's page, beside fetches of a small recording through the page's file scheme,
# on a virtual screen. Usage: bench/desktop/bridge_calls.sh [BUILD_DIR...] (default build/):
# with several builds (say one of the code before a change), each is measured in turn, ROUNDS
# rounds (default 3), so load from elsewhere weighs on all alike.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${ONDALUME_BENCH_INNER:-}" ]; then
  export ONDALUME_BENCH_INNER=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" "$@"
fi
builds=()
for b in "${@:-$root/build}"; do builds+=("$(cd "$b" && pwd)"); done
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache
mkdir -p "$HOME"
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 "$root/tests/closed_endpoints.py" "$closed" >"$work/endpoints.json"
export WEBKIT_DISABLE_DMABUF_RENDERER=1
# The reference fetches a small recording the page lists first (which grants it to the page).
mkdir -p "$work/records"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=1" -b:a 32k "$work/records/tone.mp3"
sed "s|__RECORDS__|$work/records|" "$root/bench/desktop/bridge_calls.js" >"$work/bridge_calls.js"
for round in $(seq "${ROUNDS:-3}"); do
  for build in "${builds[@]}"; do
    ONDALUME_DEVTOOLS=1 ONDALUME_DESKTOP_TEST_SCRIPT="$work/bridge_calls.js" \
      "$build/ondalume-desktop-test" --endpoints "$work/endpoints.json" >"$work/output" 2>&1 &
    pid=$!
    for _ in $(seq 600); do grep -q 'bridge-calls' "$work/output" && break; sleep 1; done
    kill "$pid"; wait "$pid" 2>/dev/null || true
    result=$(sed -n 's/.*bridge-calls //p' "$work/output" | head -1)
    if [ -z "$result" ]; then
      echo "$build round $round: no result (see the program's output below)"; tail -5 "$work/output"
      continue
    fi
    python3 - "$build" "$result" "$round" <<'PY'
import json, sys
r = json.loads(sys.argv[2])
print(f"{sys.argv[1]:36} round {sys.argv[3]}: bridge call mean {r['call']:.3f} ms, "
      f"reference: fetch of a small file, same page {r['fetch']:.3f} ms ({r['call'] / r['fetch']:.2f}x)")
PY
  done
done
