#!/usr/bin/env bash
# The Windows stage of the test run: cross-builds the program for Windows (every portable
# source file, the web shell and the desktop host compiled by mingw-w64), runs the C++ test
# programs under Wine through ctest, then the desktop host under Wine and Xvfb, and the
# installer: the installed program through the web shell's end-to-end tests, and an update.
# Tests that need POSIX carry the label "posix" and are left out here (the build names them).
# Usage: tests/windows/run.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build-windows}
started=$(date +%s)

scripts/build-windows.sh "$build_dir"

# The Wine prefix is made once, before tests run side by side.
tests/windows/wine.sh cmd /c exit 0 >/dev/null 2>&1 || true
if ! (cd "$build_dir" && ctest --output-on-failure -j 2 --timeout 600 -LE posix); then
  # Now and then a test program under Wine ends at its start, in hundredths of a second and
  # without a word; a test that fails for what it checks fails again.
  echo "== the failed Windows tests, once more"
  (cd "$build_dir" && ctest --rerun-failed --output-on-failure --timeout 600)
fi
tests/windows/desktop_host.sh "$build_dir"
tests/windows/installer.sh "$build_dir"
echo "Windows stage: $(($(date +%s) - started)) s"
