#!/usr/bin/env bash
# The Windows installer as a user gets it, under Wine: the program's resources, a silent
# install (files, Start-menu entry, Apps & Features entry), the installed program answering
# `--call`, showing its window and tray icon, and passing the web shell's and the recording
# flows' end-to-end tests (web_shell.sh); a signed update from a loopback server that the
# updater installs through the installer's passive mode and that starts the new program with
# the arguments the old one had and removes the downloaded installer; refused updates; and a
# silent uninstall that leaves no file of the program but keeps the user's recordings and data.
# Runs in a Wine prefix and a home folder of its own, so the registry and the user's folders
# start empty and nothing outside them is touched; on a virtual screen when there is none
# (the passive mode shows its progress window).
# Usage: tests/windows/installer.sh [BUILD_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-windows}" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build"
fi

work=$(mktemp -d)
user_home=$HOME  # the node modules and the browser run as the user
export HOME=$work/home WINEPREFIX=$work/prefix
mkdir -p "$HOME"
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wineserver -k 2>/dev/null  # this prefix's own server and whatever still runs in it
  rm -rf "$work"
}
trap cleanup EXIT
wine() { "$root/tests/windows/wine.sh" "$@"; }

failures=0
fail() { echo "  FAIL: $*"; failures=$((failures + 1)); }
started=$(date +%s)
case_name() { echo "== [$(($(date +%s) - started)) s] $*"; }
# wait_for SECONDS COMMAND...: until the command succeeds.
wait_for() {
  local limit=$(($1 * 10))
  shift
  for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
  "$@"
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/Ondalume-$version-setup.exe
[ -f "$setup" ] || { echo "no $setup: run scripts/build-windows.sh"; exit 1; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ondalume'
test_key=$root/tests/e2e/fixtures/updater-test.key

case_name "ondalume.exe carries its icon as resource 1 and its version"
wrestool -l "$build/ondalume.exe" >"$work/resources"
grep -q -- '--type=14 --name=1 ' "$work/resources" || fail "no icon group 1: $(cat "$work/resources")"
# The version resource's texts, UTF-16 in the file.
product_version() {
  wrestool -x --raw --type=16 "$1" | iconv -f UTF-16LE -t UTF-8 2>/dev/null | tr -d '\0' |
    grep -ao 'ProductVersion[0-9.]*' | sed 's/ProductVersion//'
}
[ "$(product_version "$build/ondalume.exe")" = "$version" ] ||
  fail "the version resource says '$(product_version "$build/ondalume.exe")', not $version"

# The prefix's folders, once Wine has made them.
wine cmd /c exit 0 >/dev/null 2>&1
windows_folder() { wine winepath -u "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
local_data=$(windows_folder LOCALAPPDATA)
installed=$local_data/Programs/Ondalume
downloads=$(windows_folder USERPROFILE)/Downloads
menu_entry=$(windows_folder APPDATA)/Microsoft/Windows/Start\ Menu/Programs/Ondalume.lnk
registry_value() {
  wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n {
    $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}

case_name "/S installs per user, with a Start-menu entry and an Apps & Features entry"
wine "$setup" /S || fail "the installer exited with $?"
for program in ondalume.exe ffmpeg.exe uninstall.exe; do
  [ -f "$installed/$program" ] || fail "not installed: $program"
done
cmp -s "$build/ondalume.exe" "$installed/ondalume.exe" || fail "the installed ondalume.exe is not the build's"
[ -f "$menu_entry" ] || fail "no Start-menu entry"
declare -A expected=(
  [DisplayName]=Ondalume [DisplayVersion]=$version [Publisher]=Ondalume
  [DisplayIcon]='C:\users\'"$(id -un)"'\AppData\Local\Programs\Ondalume\ondalume.exe,0'
  [UninstallString]='"C:\users\'"$(id -un)"'\AppData\Local\Programs\Ondalume\uninstall.exe"'
  [QuietUninstallString]='"C:\users\'"$(id -un)"'\AppData\Local\Programs\Ondalume\uninstall.exe" /S'
  [NoModify]=0x1 [NoRepair]=0x1
)
for name in "${!expected[@]}"; do
  value=$(registry_value "$name")
  [ "${value,,}" = "${expected[$name],,}" ] || fail "$name is '$value', not '${expected[$name]}'"
done
size=$(registry_value EstimatedSize)
[ $((size)) -ge $(($(du -sk "$installed" | cut -f1) / 2)) ] || fail "EstimatedSize $size KiB is too small"

case_name "the installed program answers --call and lists a recording with an accented name"
mkdir -p "$downloads/Ondalume"
recording="$downloads/Ondalume/Rádio Ação - manhã.mp3"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=1" -b:a 64k "$recording"
answer=$(wine "$installed/ondalume.exe" --call list_recordings '{"outputDir":""}' 2>&1)
[[ "$answer" == *'Rádio Ação - manhã.mp3'* ]] || fail "list_recordings answered: $answer"

case_name "the installed program opens its window and its notification-area icon, and Sair ends it"
# Wine hands the UI's address (the WebView2 runtime is missing here) to the browser its
# registry names: one that does nothing.
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d /bin/true /f >/dev/null 2>&1
probe() { wine "$build/window_probe.exe" "$@" >/dev/null 2>&1; }
wine "$installed/ondalume.exe" >/dev/null 2>&1 &
host=$!
wait_for 90 probe texts Ondalume || fail "no visible main window titled Ondalume"
probe tray Ondalume || fail "the tray icon is not registered"
probe menu Ondalume 3
wait_for 30 eval '! kill -0 $host 2>/dev/null' || fail "the program still runs after Sair"

case_name "the installed program passes the web shell's and the recording flows' end-to-end tests"
HOME=$user_home "$root/tests/windows/web_shell.sh" "$installed/ondalume.exe" ||
  fail "the end-to-end tests failed against the installed program"

# --- Updates -------------------------------------------------------------------------------
# A release of the next version: the build's program with the version in its version resource
# changed (so the installed file tells the versions apart), in an installer made as the build
# makes it.
next=$(python3 -c 'v = "'"$version"'".split("."); v[2] = str(int(v[2]) + 1); print(".".join(v))')
mkdir -p "$work/next" "$work/site"
python3 - "$build/ondalume.exe" "$work/next/ondalume.exe" "$version" "$next" <<'PY' || fail "no version text to change"
import sys
program = open(sys.argv[1], "rb").read()
old, new = (v.encode("utf-16-le") for v in sys.argv[3:5])
if program.count(old) != 2 or len(old) != len(new):  # FileVersion and ProductVersion
    sys.exit(1)
open(sys.argv[2], "wb").write(program.replace(old, new))
PY
cp "$build/ffmpeg.exe" "$build/WebView2Loader.dll" "$build/ondalume.ico" "$work/next/"
makensis -V1 -INPUTCHARSET UTF8 -DVERSION="$next" -DBUILD_DIR="$work/next" \
  -DOUTFILE="$work/site/Ondalume-$next-setup.exe" "$root/packaging/windows/ondalume.nsi" ||
  fail "makensis failed for the next version"
minisign -G -W -p "$work/other.pub" -s "$work/other.key" >/dev/null

# publish FILE KEY VERSION: the manifest offering FILE, signed with KEY by the publisher's
# script, as VERSION (beside a Linux entry, which the Windows updater must pass over).
publish() {
  local entry
  entry=$("$root/packaging/windows/make-update-installer.sh" "$1" "$2" "http://127.0.0.1:$port" 2>/dev/null)
  cat >"$work/site/latest.json" <<JSON
{"version": "$3", "notes": "Correções", "pub_date": "2026-12-18T10:00:00Z",
 "platforms": {"linux-x86_64": {"url": "http://127.0.0.1:1/nada", "signature": "bmFkYQ=="},
               $entry}}
JSON
}
coproc SITE { exec python3 -u -m http.server --bind 127.0.0.1 --directory "$work/site" 0 2>&1; }
server=$SITE_PID
read -r line <&"${SITE[0]}"
port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' <<<"$line")
manifest=http://127.0.0.1:$port/latest.json
# The updater runs with arguments the installed program takes too (a web shell on a port of
# its own, and the manifest's address in an endpoints file whose path needs quoting), so the
# program the installer starts after the update shows whether it got them.
serve_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/Pasta de teste ção"
endpoints="$work/Pasta de teste ção/endpoints.json"
echo "{\"update\": \"$manifest\"}" >"$endpoints"
program_args=(--serve --port "$serve_port" --endpoints "$(wine winepath -w "$endpoints" 2>/dev/null | tr -d '\r')")
# Through a file, not a pipe: the program the installer starts afterwards inherits the
# updater's output and keeps running, so a pipe would never end.
update() {
  wine "$build/update_client.exe" "${program_args[@]}" >"$work/update.out" 2>&1
  tr -d '\r' <"$work/update.out"
}
update_folder=$(windows_folder TEMP)/Ondalume-update

case_name "a signed update runs the installer in passive mode and the new version answers"
publish "$work/site/Ondalume-$next-setup.exe" "$test_key" "$next"
output=$(update)
[ -z "$output" ] || fail "the updater said: $output"
installed_next() { cmp -s "$work/next/ondalume.exe" "$installed/ondalume.exe"; }
wait_for 90 installed_next || fail "the new program was not installed"
wait_for 30 eval '[ "$(registry_value DisplayVersion)" = "$next" ]' ||
  fail "Apps & Features shows version $(registry_value DisplayVersion)"
[ "$(product_version "$installed/ondalume.exe")" = "$next" ] || fail "the installed program is not $next"
answer=$(wine "$installed/ondalume.exe" --call list_recordings '{"outputDir":""}' 2>&1)
[[ "$answer" == *'Rádio Ação - manhã.mp3'* ]] || fail "the new version answered: $answer"

case_name "the installer starts the new program as the old one was started, which removes the installer"
serving() { curl -s -o /dev/null "http://127.0.0.1:$serve_port/"; }
wait_for 30 serving || fail "no web shell on port $serve_port: the program lost its arguments"
wait_for 30 eval '[ ! -e "$update_folder" ]' || fail "left in $update_folder: $(ls -A "$update_folder")"

case_name "an installer with a bad signature is refused and never saved or run"
cp "$work/site/Ondalume-$next-setup.exe" "$work/site/altered-setup.exe"
printf 'x' >>"$work/site/altered-setup.exe"
cp "$work/site/Ondalume-$next-setup.exe" "$work/site/altered-setup.exe"
printf 'x' >>"$work/site/altered-setup.exe"
refusals=(
  "altered-setup.exe|$test_key|A assinatura nao confere com o pacote de atualizacao"
  "Ondalume-$next-setup.exe|$work/other.key|O pacote de atualizacao foi assinado com outra chave"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r file key text <<<"$refusal"
  # The genuine installer's signature (or one by another key), offered with the file named.
  publish "$work/site/Ondalume-$next-setup.exe" "$key" 9.9.9
  sed -i "s|/Ondalume-$next-setup.exe\"|/$file\"|" "$work/site/latest.json"
  output=$(update)
  [[ "$output" == *"$text"* ]] || fail "$file: the updater said: $output"
  [ -e "$update_folder/Ondalume-9.9.9-setup.exe" ] && fail "$file: the refused installer was saved"
done
installed_next || fail "a refused update changed the installed program"
answer=$(wine "$installed/ondalume.exe" --call list_recordings '{"outputDir":""}' 2>&1)
[[ "$answer" == *'manhã.mp3'* ]] || fail "after the refusals the program answered: $answer"

case_name "/S uninstalls every file of the program and keeps the recordings and the local data"
# The program the update started again still runs (the web shell): ended first, as a user
# quits it before uninstalling. Everything of this prefix stops with it.
wineserver -k 2>/dev/null || true
wineserver -w
mkdir -p "$local_data/br.com.ondalume.desktop"
echo '{}' >"$local_data/br.com.ondalume.desktop/top-songs-chart.json"
wine "$installed/uninstall.exe" /S || fail "the uninstaller exited with $?"
# The uninstaller runs from a copy of itself, so that it can remove its own file.
wait_for 30 eval '[ ! -e "$installed" ]' || fail "left behind: $(ls -A "$installed" 2>&1)"
[ -e "$menu_entry" ] && fail "the Start-menu entry is left"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the Apps & Features entry is left"
[ -f "$recording" ] || fail "the recording was removed"
[ -f "$local_data/br.com.ondalume.desktop/top-songs-chart.json" ] ||
  fail "a silent uninstall removed the local data"

echo "installer cases: $failures failure(s), $(($(date +%s) - started)) s"
[ $failures -eq 0 ]
