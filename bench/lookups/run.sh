#!/usr/bin/env bash
# Cover cache hit in-process (with the logging servers that must see no request), the
# ranking parse of a 20-entry ranking inside a 3 MB document, 50 concurrent get_top_songs
# through one `--stdio` process, and get_top_songs from the recorded public chart in-process;
# each beside a reference from the same run.
# Run after scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -O2 -std=c++20 -Isrc -I"$build/generated" -Itests/cpp bench/lookups/lookups_bench.cpp \
  tests/cpp/support/test_server.cpp "$build/libondalume_lookups.a" "$build/libondalume_base.a" \
  $(pkg-config --libs libcurl libutf8proc glib-2.0) -pthread -o "$work/lookups_bench"
"$work/lookups_bench" "$PWD/$build/ondalume"
