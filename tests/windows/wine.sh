#!/usr/bin/env bash
# Runs a Windows program under Wine, headless and in the project's own Wine prefix (made on
# first use): ctest starts every Windows test program through this.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-${ONDALUME_CACHE:-$HOME/.cache/ondalume}/windows/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}  # no Mono or Gecko prompts
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
exec wine "$@"  # Debian's wine runs 64-bit programs (wine64 is its loader package)
