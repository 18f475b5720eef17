#!/usr/bin/env bash
# The station catalogue at directory scale, in Chromium, each figure beside a floor measured in
# the same run (see README.md). It builds the UI's bench mode into build/ui-bench.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
[ -d "$root/ui/node_modules/typescript" ] || { echo "install the UI's modules first (cd ui && npm ci)"; exit 1; }
# The benchmark reads the grid's render count, which only the UI's bench build keeps (the
# shipped bundle leaves the counter out): it builds that UI into a folder of its own.
if [ -z "${ONDALUME_UI_DIST:-}" ]; then
  export ONDALUME_UI_DIST="$root/build/ui-bench"
  (cd "$root/ui" && npx vite build --mode bench --logLevel warn --outDir "$ONDALUME_UI_DIST" --emptyOutDir)
fi
[ -f "$ONDALUME_UI_DIST/index.html" ] || { echo "no UI in $ONDALUME_UI_DIST"; exit 1; }

# playwright-core drives Debian's chromium; it is fetched once into this folder, never a browser
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm install --no-save --no-package-lock --silent playwright-core >/dev/null)
fi

exec node "$here/bench.mjs" "$root" "${1:-10000}"
