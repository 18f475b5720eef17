#!/usr/bin/env bash
# The Windows desktop host under Wine on a virtual screen (Xvfb). Wine has no WebView2 runtime,
# so this is the host without it: the main window "Ondalume" opens with the runtime-missing text
# and its button, the notification-area icon is registered, closing the window only hides it,
# a second launch brings the first forward and exits, `--call` still runs beside the host, and
# the tray's "Sair" ends it with code 0. The UI's address is handed to the browser (Wine passes
# it to the command its registry names; here a script that writes it down) and the web shell
# serves the UI there. The WebView2 windows themselves need a real Windows.
# Usage: tests/windows/desktop_host.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-windows}" && pwd)
if [ -z "${ONDALUME_ON_XVFB:-}" ]; then
  ONDALUME_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi
started=$(date +%s)
# A Wine prefix of its own: its wineserver then shows windows on this screen, whatever the
# other tests' prefix is doing.
export WINEPREFIX=${ONDALUME_CACHE:-$HOME/.cache/ondalume}/windows/wine-desktop-prefix
wine=("$root/tests/windows/wine.sh")
probe() { "${wine[@]}" "$build/window_probe.exe" "$@"; }
work=$(mktemp -d)
host_pid=
finish() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work/host.log" >&2 || true
  exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_until() {
  local limit=$1
  shift
  for _ in $(seq $((limit * 2))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.5
  done
  return 1
}

"${wine[@]}" cmd /c exit 0 >/dev/null 2>&1 || true  # makes the prefix on first use
# The browser Wine hands web addresses to: a script that keeps the address.
cat >"$work/browser.sh" <<SCRIPT
#!/bin/sh
echo "\$1" >>"$work/opened"
SCRIPT
chmod +x "$work/browser.sh"
"${wine[@]}" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$work/browser.sh" /f \
  >/dev/null 2>&1

echo "== the host starts without the WebView2 runtime"
"${wine[@]}" "$build/ondalume.exe" >"$work/host.log" 2>&1 &
host_pid=$!
wait_until 90 probe texts Ondalume || fail "no visible main window titled Ondalume"
texts=$(probe texts Ondalume | tr -d '\r')
grep -qxF "Para abrir o Ondalume, instale o Microsoft Edge WebView2 Runtime." <<<"$texts" ||
  fail "the runtime-missing text is not shown: $texts"
grep -qxF "Abrir no navegador" <<<"$texts" || fail "no button to open the browser: $texts"
xwininfo -root -tree | grep -q '"Ondalume"' || fail "no X window named Ondalume"

echo "== the notification-area icon is registered"
probe tray Ondalume || fail "the tray icon is not registered"
# The same question about a window without an icon says no: the answer comes from the shell.
! probe tray "Ondalume - Mini player" || fail "the shell reports an icon the mini window never had"

echo "== the UI opened in the browser through the web shell"
wait_until 20 test -s "$work/opened" || fail "the browser was not opened"
address=$(head -n 1 "$work/opened" 2>/dev/null)
[[ $address == http://127.0.0.1:*/\?k=* ]] || fail "unexpected address for the browser: $address"
# The secret in the address becomes a cookie on a redirect to the page itself.
curl -fsSL -c "$work/cookies" "$address" | grep -q '<div id="app"' ||
  fail "the web shell does not serve the UI"

echo "== closing the main window hides it; the program keeps running"
probe close Ondalume
wait_until 10 probe hidden Ondalume || fail "the main window did not hide"
kill -0 "$host_pid" || fail "the host ended on close"

echo "== the command line still runs beside the host"
[ "$("${wine[@]}" "$build/ondalume.exe" --call get_recording '{}' | tr -d '\r')" = null ] ||
  fail "--call did not answer beside the running host"

echo "== a second launch brings the first forward and exits"
timeout 60 "${wine[@]}" "$build/ondalume.exe" || fail "the second launch did not exit with 0"
wait_until 10 probe texts Ondalume || fail "the main window did not come forward"
kill -0 "$host_pid" || fail "the first instance ended"

echo "== the tray's Sair ends the program with code 0"
probe menu Ondalume 3
code=0
wait_until 30 bash -c "! kill -0 $host_pid" || fail "the host still runs after Sair"
wait "$host_pid" || code=$?
host_pid=
[ "$code" = 0 ] || fail "Sair ended the host with code $code"
echo "desktop host under Wine: $(($(date +%s) - started)) s"
