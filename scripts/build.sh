#!/usr/bin/env bash
# Builds the UI (when present) and the program into build/ (or the folder given as $1 with
# extra CMake arguments after it). ONDALUME_SKIP_UI=1 reuses the UI already in ui/dist.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true

if [ -f ui/package.json ] && [ "${ONDALUME_SKIP_UI:-0}" != 1 ]; then
  (cd ui && npm run --silent build)
fi
generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$build_dir/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
