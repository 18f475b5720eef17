#!/usr/bin/env bash
# Builds the UI (when present) and the program into build/ (or the folder given as $1 with
# extra CMake arguments after it). ONDALUME_SKIP_UI=1 reuses the UI already built.
# ONDALUME_UI_DIST=DIR builds the UI into DIR (an absolute path) and embeds it from there, so
# two build trees can hold different UIs; by default the UI goes to ui/dist.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true

if [ -f ui/package.json ] && [ "${ONDALUME_SKIP_UI:-0}" != 1 ]; then
  if [ -n "${ONDALUME_UI_DIST:-}" ]; then
    (cd ui && npx tsc --noEmit -p . && npx vite build --logLevel warn --outDir "$ONDALUME_UI_DIST")
  else
    (cd ui && npm run --silent build)
  fi
fi
ui_dist=()
[ -n "${ONDALUME_UI_DIST:-}" ] && ui_dist=(-DONDALUME_UI_DIST="$ONDALUME_UI_DIST")
# ccache keeps compiled objects between runs and between clones of the repository (paths
# are taken relative to each clone), so a second build only compiles what changed.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$build_dir/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ui_dist[@]}" "${launcher[@]}" "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
