#!/usr/bin/env bash
# The Windows stage of the test run: cross-builds the program for Windows (every portable
# source file, the web shell and the desktop host compiled by mingw-w64), runs the C++ test
# programs under Wine through ctest, then the desktop host under Wine and Xvfb, the web shell's
# end-to-end tests against the Windows program, and the installer with an update through it.
# Tests that need POSIX carry the label "posix" and are left out here (the build names them).
# Usage: tests/windows/run.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build-windows}
started=$(date +%s)

scripts/build-windows.sh "$build_dir"

# The Wine prefix is made once, before tests run side by side.
tests/windows/wine.sh cmd /c exit 0 >/dev/null 2>&1 || true
(cd "$build_dir" && ctest --output-on-failure -j 2 --timeout 600 -LE posix)
tests/windows/desktop_host.sh "$build_dir"
tests/windows/web_shell.sh "$build_dir"
tests/windows/installer.sh "$build_dir"
echo "Windows stage: $(($(date +%s) - started)) s"
