#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: clang-format and clang-tidy over the
# C++ sources, the C++ tests (plain, under AddressSanitizer + UndefinedBehaviorSanitizer, and
# cross-built for Windows under Wine), a short libFuzzer run over the parsers of outside input,
# the UI's unit tests and lint, the recorder against a real icecast2 server, and the browser
# and desktop end-to-end tests.
# Artefacts (screenshots, logs) go to artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
export ONDALUME_ARTIFACTS="$PWD/artifacts"
mkdir -p "$ONDALUME_ARTIFACTS"

scripts/install-deps.sh

echo "== C++ formatting (clang-format)"
scripts/check-format.sh

scripts/build.sh build

echo "== C++ static checks (clang-tidy; files unchanged since a clean check are skipped)"
scripts/check-tidy.py build

echo "== C++ tests"
(cd build && ctest --output-on-failure -j 2 --timeout 600)

echo "== C++ tests under ASan + UBSan"
ONDALUME_SKIP_UI=1 scripts/build.sh build-asan -DONDALUME_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp" \
  ctest --output-on-failure -j 2 --timeout 900)

echo "== Windows: the backend cross-built with mingw-w64, its C++ tests under Wine"
tests/windows/run.sh build-windows

echo "== Fuzzing the parsers of outside input (libFuzzer, 30 s per target)"
scripts/fuzz.sh 30

if [ -f ui/package.json ]; then
  echo "== UI unit tests"
  (cd ui && npm run --silent test)
  echo "== UI lint (ESLint with typescript-eslint)"
  (cd ui && npm run --silent lint)
fi

echo "== Desktop shell (Xvfb + session bus)"
tests/desktop/run.sh build

echo "== A real ICY radio server (icecast2 fed by FFmpeg)"
tests/icecast/run.sh build

echo "== Debian package (built, installed with apt, run, removed)"
tests/package/run.sh build

if [ -x tests/e2e/run.sh ]; then
  echo "== End-to-end tests"
  tests/e2e/run.sh
fi
