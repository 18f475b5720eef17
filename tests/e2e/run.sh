#!/usr/bin/env bash
# Runs the end-to-end tests: Debian's Chromium against the built `ondalume --serve` (set
# ONDALUME_BIN to test another build) with fake services on loopback.
set -euo pipefail
cd "$(dirname "$0")"
./modules.sh
export ONDALUME_BIN=${ONDALUME_BIN:-$PWD/../../build/ondalume}
exec node --test --test-concurrency=1 ./*.test.mjs
