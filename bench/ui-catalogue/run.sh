#!/usr/bin/env bash
# The station catalogue at directory scale, in Chromium, each figure beside a floor measured in
# the same run (see README.md). Run after scripts/build.sh (it needs ui/dist).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
[ -f "${ONDALUME_UI_DIST:-$root/ui/dist}/index.html" ] || { echo "build the UI first (scripts/build.sh)"; exit 1; }
[ -d "$root/ui/node_modules/typescript" ] || { echo "install the UI's modules first (cd ui && npm ci)"; exit 1; }

# playwright-core drives Debian's chromium; it is fetched once into this folder, never a browser
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm install --no-save --no-package-lock --silent playwright-core >/dev/null)
fi

exec node "$here/bench.mjs" "$root" "${1:-10000}"
