#!/usr/bin/env bash
# The Debian package as a user gets it: builds it with CPack, checks its contents and metadata,
# installs it with apt, runs both programs from the installed paths (`ondalume --call` against a
# loopback radio, the desktop program on a virtual screen), then removes it and checks that
# nothing of it is left. Needs root (apt) and a machine where ondalume is not installed.
# Usage: tests/package/run.sh [BUILD_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache \
  XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME"

failures=0
fail() { echo "  FAIL: $*"; failures=$((failures + 1)); }
case_name() { echo "== $*"; }
if dpkg -s ondalume >/dev/null 2>&1; then echo "ondalume is installed already: not touching it"; exit 1; fi

case_name "cmake --build --target package makes ondalume_<version>_amd64.deb"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/ondalume_${version}_amd64.deb
rm -f "$deb"
cmake --build "$build" --target package >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
[ -f "$deb" ] || { echo "no $deb"; exit 1; }

case_name "the package holds the three programs, the menu entry, the icons and a valid AppStream entry"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
app=br.com.ondalume.desktop
for f in usr/bin/ondalume usr/bin/ondalume-web usr/bin/ondalume-desktop usr/share/applications/$app.desktop \
  usr/share/metainfo/$app.metainfo.xml usr/share/icons/hicolor/scalable/apps/$app.svg \
  usr/share/icons/hicolor/{32x32,128x128,256x256}/apps/$app.png; do
  grep -qx "./$f" "$work/contents" || fail "missing /$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
# ffmpeg by hand; the libraries as dpkg-shlibdeps found them in the programs
for d in ffmpeg libwebkit2gtk-4.1-0 libgtk-3-0 libcurl4 libsodium23 libsoup-3.0-0 libc6; do
  [[ ", $depends," == *", $d"[\ ,]* ]] || fail "Depends lacks $d: $depends"
done
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$app.desktop" || fail "the menu entry is not valid"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  fail "the AppStream entry is not valid: $(cat "$work/appstream.log")"

case_name "apt installs it"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt could not install the package"; }
dpkg -L ondalume >"$work/installed" 2>/dev/null

case_name "the installed ondalume --call reads a loopback radio's metadata"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=2" -b:a 128k "$work/song.mp3"
coproc RADIO { exec python3 "$root/tests/desktop/slow_stream.py" "$work/song.mp3" "Artista Teste - Musica Teste"; }
read -r port <&"${RADIO[0]}"
answer=$(/usr/bin/ondalume --call get_metadata "{\"streamUrl\":\"http://127.0.0.1:$port/live\"}")
[[ "$answer" == *'Artista Teste'* && "$answer" == *'Musica Teste'* ]] || fail "get_metadata answered: $answer"

case_name "the installed copy leaves its updates to the package manager"
/usr/bin/ondalume --serve >"$work/serve.out" 2>&1 &
serve=$!
for _ in $(seq 50); do grep -q '^http' "$work/serve.out" && break; sleep 0.1; done
address=$(grep -m1 -o 'http://[^ ]*' "$work/serve.out")
curl -s -c "$work/jar" -o /dev/null "$address"
curl -s -b "$work/jar" "${address%%/?k=*}/__ondalume/bridge.js" | grep -q '"updatesFromSystem":true' ||
  fail "the page is not told that the system updates the program"
[ "$(readlink /proc/$serve/exe)" = /usr/bin/ondalume-web ] || fail "not the installed web shell's program"
kill $serve; wait $serve 2>/dev/null

case_name "the installed desktop program opens its window on a virtual screen"
cat >"$work/desktop.sh" <<'SH'
/usr/bin/ondalume >"$1/desktop.log" 2>&1 &
pid=$!
for _ in $(seq 150); do
  xwininfo -name Ondalume 2>/dev/null | grep -q IsViewable && break
  sleep 0.2
done
xwininfo -name Ondalume 2>/dev/null | grep -q IsViewable || { echo "no window"; exit 1; }
[ "$(readlink /proc/$pid/exe)" = /usr/bin/ondalume-desktop ] || { echo "not the installed desktop program"; exit 1; }
kill -TERM $pid; wait $pid
SH
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/desktop.sh" "$work" ||
  fail "desktop program: $(tail -3 "$work/desktop.log" 2>/dev/null)"

case_name "removing it leaves nothing of it behind"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq ondalume >"$work/purge.log" 2>&1 || fail "apt could not remove it"
dpkg -s ondalume >/dev/null 2>&1 && fail "still known to dpkg"
while read -r path; do
  [ -f "$path" ] || [ -L "$path" ] && fail "left behind: $path"
done <"$work/installed"
[ -e /usr/share/ondalume ] && fail "left behind: /usr/share/ondalume"

echo "package cases: $failures failure(s)"
[ $failures -eq 0 ]
