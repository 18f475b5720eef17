#!/usr/bin/env bash
# Installs the end-to-end tests' node modules (playwright-core) when they are missing.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
