#!/usr/bin/env bash
# The web shell of the Windows build, end to end: Linux's Chromium drives
# `wine ondalume.exe --serve` over loopback through the web shell's end-to-end tests (its C++
# tests run with the other Windows test programs, in run.sh's ctest). Left out until a
# recording's file has an address on Windows and the tests hand the program Windows paths:
# playing a granted recording, and the recording flows.
# Usage: tests/windows/web_shell.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=$(realpath "${1:-build-windows}")
started=$(date +%s)

tests/e2e/modules.sh
export ONDALUME_WINDOWS_EXE=$build_dir/ondalume.exe
export ONDALUME_BIN=$PWD/tests/windows/ondalume-wine.sh
(cd tests/e2e && node --test --test-concurrency=1 webshell.test.mjs)
echo "Windows web shell end to end: $(($(date +%s) - started)) s"
