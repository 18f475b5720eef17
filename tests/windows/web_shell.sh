#!/usr/bin/env bash
# A Windows ondalume.exe's web shell, end to end: Linux's Chromium drives
# `wine ondalume.exe --serve` over loopback through the web shell's end-to-end tests (its C++
# tests run with the other Windows test programs, in run.sh's ctest) and the recording flows:
# record with the ffmpeg.exe beside the program from a loopback station, stop, list, play and
# seek, cut a copy, delete, schedule. The tests hand the program Windows paths (Z:\... under
# Wine). installer.sh runs this against the copy its silent install put in place.
# Usage: tests/windows/web_shell.sh PROGRAM.exe   (in the Wine prefix WINEPREFIX names, if set)
set -euo pipefail
program=$(realpath "${1:?the ondalume.exe to drive}")
cd "$(dirname "$0")/../.."
started=$(date +%s)

tests/e2e/modules.sh
export ONDALUME_WINDOWS_EXE=$program
export ONDALUME_BIN=$PWD/tests/windows/ondalume-wine.sh
(cd tests/e2e && node --test --test-concurrency=1 webshell.test.mjs recording-flows.test.mjs)
echo "Windows web shell end to end: $(($(date +%s) - started)) s"
