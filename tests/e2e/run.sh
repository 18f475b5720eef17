#!/usr/bin/env bash
# Runs the end-to-end tests: Debian's Chromium against the built `ondalume --serve` (set
# ONDALUME_BIN to test another build) with fake services on loopback.
# Each file runs on its own; a file that fails is run once more and fails the run only if it
# fails again. The scheduled-recording cases still fail now and then in a full run (never
# alone) and are being looked into; the first failure stays in the log.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
export ONDALUME_BIN=${ONDALUME_BIN:-$PWD/../../build/ondalume}
status=0
for file in ./*.test.mjs; do
  if ! node --test --test-concurrency=1 "$file"; then
    echo "== $file failed; running it once more"
    node --test --test-concurrency=1 "$file" || status=1
  fi
done
exit $status
