#!/usr/bin/env bash
# The web shell of the Windows build, end to end: Linux's Chromium drives
# `wine ondalume.exe --serve` over loopback through the web shell's end-to-end tests (its C++
# tests run with the other Windows test programs, in run.sh's ctest) and the recording flows:
# record with the build's ffmpeg.exe from a loopback station, stop, list, play and seek, cut a
# copy, delete, schedule. The tests hand the program Windows paths (Z:\... under Wine).
# Usage: tests/windows/web_shell.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=$(realpath "${1:-build-windows}")
started=$(date +%s)

tests/e2e/modules.sh
export ONDALUME_WINDOWS_EXE=$build_dir/ondalume.exe
export ONDALUME_BIN=$PWD/tests/windows/ondalume-wine.sh
(cd tests/e2e && node --test --test-concurrency=1 webshell.test.mjs recording-flows.test.mjs)
echo "Windows web shell end to end: $(($(date +%s) - started)) s"
