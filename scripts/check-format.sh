#!/usr/bin/env bash
# Every tracked C++ file is as clang-format (the root .clang-format) writes it. Names the files
# that differ and exits non-zero; `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git ls-files -z -- '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror 2>"${TMPDIR:-/tmp}/ondalume-format.$$"; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' "${TMPDIR:-/tmp}/ondalume-format.$$" | cut -d: -f1 | sort -u |
    sed 's/^/not formatted as clang-format writes it: /'
  rm -f "${TMPDIR:-/tmp}/ondalume-format.$$"
  exit 1
fi
rm -f "${TMPDIR:-/tmp}/ondalume-format.$$"
echo "every C++ file is formatted as clang-format writes it"
