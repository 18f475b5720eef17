#!/usr/bin/env bash
# `ondalume.exe` of the Windows build as the end-to-end tests start a program: the same
# arguments, under Wine (tests/windows/wine.sh). ONDALUME_WINDOWS_EXE names the program.
set -euo pipefail
exec "$(dirname "$0")/wine.sh" "${ONDALUME_WINDOWS_EXE:?the Windows program to run}" "$@"
