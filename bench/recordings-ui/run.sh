#!/usr/bin/env bash
# The recording screens in Chromium, each beside a reference measured in the same page:
#   1. the recordings view with 2,000 recordings, beside the same rows written as plain HTML;
#   2. the editor on a 60-minute 192 kbit/s recording: markers and waveform, beside a bare
#      fetch + decodeAudioData of that file; the longest frame gap shows whether the page
#      stays responsive while it decodes.
# Run after scripts/build.sh (it needs ui/dist). The UI is served as a static page with a
# stand-in for the shell's bridge, so only the UI is measured.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
[ -f "$root/ui/dist/index.html" ] || { echo "build the UI first (scripts/build.sh)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# playwright-core (the end-to-end tests' copy) drives Debian's chromium
if [ ! -d "$root/tests/e2e/node_modules/playwright-core" ]; then
  (cd "$root/tests/e2e" && npm ci --no-audit --no-fund --loglevel=error)
fi

cp -r "$root/ui/dist/." "$work/"
echo "making a 60-minute 192 kbit/s MP3..."
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=330:duration=3600" -ac 2 -c:a libmp3lame -b:a 192k "$work/long.mp3"
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=2" -c:a libmp3lame -b:a 192k "$work/short.mp3"

node "$here/bench.mjs" "$work"
