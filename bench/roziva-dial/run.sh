#!/usr/bin/env bash
# The Roziva Vivo dial with a directory-sized catalogue, in Chromium, each figure beside a floor
# measured in the same page (see bench/README.md). Run after scripts/build.sh (it needs ui/dist).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
[ -f "$root/ui/dist/index.html" ] || { echo "build the UI first (scripts/build.sh)"; exit 1; }
# playwright-core of the end-to-end tests drives Debian's chromium; no browser is downloaded
[ -d "$root/tests/e2e/node_modules/playwright-core" ] || (cd "$root/tests/e2e" && npm ci --no-audit --no-fund --loglevel=error)
exec node "$here/bench.mjs" "$root"
