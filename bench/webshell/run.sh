#!/usr/bin/env bash
# Web shell benchmark (after scripts/build.sh): start to first byte, bridge call cost from
# Chromium against a static fetch, and idle memory. Set ONDALUME_BIN to measure another build.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -d ../../tests/e2e/node_modules/playwright-core ]; then
  (cd ../../tests/e2e && npm ci --no-audit --no-fund --loglevel=error)
fi
export ONDALUME_BIN=${ONDALUME_BIN:-$PWD/../../build/ondalume}
node bench.mjs
exec node cut.mjs
