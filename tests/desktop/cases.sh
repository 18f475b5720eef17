#!/usr/bin/env bash
# The desktop cases; run by run.sh inside Xvfb and a session bus. Each case prints its name
# and "ok", or why it failed; the script exits non-zero when any case fails. The cases come in
# groups that each start their own program: `cases.sh BUILD [GROUP...]` runs only the groups
# named (`cases.sh BUILD --list` lists them), all of them by default.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
shift
bin=$build/ondalume                      # as users run it: no test hooks
test_bin=$build/ondalume-desktop-test    # the desktop program with the test hooks
helper=$build/desktop_x_helper
artifacts=$ONDALUME_ARTIFACTS
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

# A private user: its own home, data and cache folders.
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache \
  XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
# Every service on a closed loopback port: calls fail at once instead of leaving the machine.
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 "$here/../closed_endpoints.py" "$closed" >"$work/endpoints.json"

failures=0
fail() { echo "  FAIL: $*"; failures=$((failures + 1)); }
case_name() { echo "== $*"; }

# wait_until SECONDS COMMAND...: polls the command until it succeeds.
wait_until() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}
viewable() { xwininfo -name "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
hidden() { ! viewable "$1"; }
position() { xwininfo -name "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x","y}'; }
alive() { kill -0 "$1" 2>/dev/null; }
# FFmpeg reads a few seconds of a live stream before it encodes; wait for audio on disk.
audio_written() { [ -n "$(find "$1" -name '*.mp3' -size +16k 2>/dev/null)" ]; }
gone() { ! alive "$1"; }
reported_times() { [ "$(grep -c "ONDALUME-TEST {\"name\":\"$2\"" "$1")" -ge "$3" ]; }  # LOG NAME N
reported() { reported_times "$1" "$2" 1; }
report_of() { grep -o "ONDALUME-TEST {\"name\":\"$2\".*" "$1" | head -1 | sed 's/^ONDALUME-TEST //'; }
expect_report() {  # LOG NAME JSON-VALUE
  local got; got=$(report_of "$1" "$2")
  [ "$got" = "{\"name\":\"$2\",\"value\":$3}" ] || fail "$2: expected $3, got ${got:-nothing}"
}
active_is() { [ "$("$helper" active 2>/dev/null)" = "$1" ]; }
kept_above() { xprop -name "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; }
not_kept_above() { ! kept_above "$1"; }
tray_name() { echo "org.kde.StatusNotifierItem-$1-1"; }
tray_activate() {  # PID: a left click on the tray icon
  gdbus call --session --dest "$(tray_name "$1")" --object-path /StatusNotifierItem \
    --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
}
menu_click() {  # PID ENTRY-ID
  gdbus call --session --dest "$(tray_name "$1")" --object-path /MenuBar \
    --method com.canonical.dbusmenu.Event "$2" clicked '<int32 0>' 0 >/dev/null
}
# A picture of one window: the package ships these as its screenshots (packaging/).
window_shot() {  # TITLE FILE
  import -window "$(xwininfo -name "$1" | awk '/Window id:/{print $4}')" "$2" 2>/dev/null
}
# A screenshot shows a rendered page when it has more than a handful of colours.
rendered() {
  import -window root "$1" 2>/dev/null &&
    [ "$(convert "$1" -format '%k' info:)" -gt 16 ]
}

# A desktop: a taskbar along the bottom 40 pixels and a window manager, whose work area leaves
# them out. The taskbar comes first: the manager takes in the windows it finds when it starts,
# while a window mapped as it starts may escape it.
workarea_is() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= $1,"; }
"$helper" panel 40 &
openbox --sm-disable >"$artifacts/desktop-openbox.log" 2>&1 &
wait_until 30 workarea_is "0, 0, 1920, 1040" || { echo "no work area without the taskbar"; exit 1; }

start_program() {  # LOG SCRIPT: starts the test build with a test script; sets $pid
  ONDALUME_DEVTOOLS=1 G_MESSAGES_DEBUG=ondalume ONDALUME_DESKTOP_TEST_SCRIPT=$2 \
    "$test_bin" --endpoints "$work/endpoints.json" >"$1" 2>&1 &
  pid=$!
}

# A tray host (StatusNotifierWatcher) on the session bus, as KDE or XFCE have; GNOME has none.
start_tray_host() {
  "$build/desktop_tray_host" >"$work/tray-host.out" 2>&1 &
  tray_host_pid=$!
  wait_until 10 grep -q ready "$work/tray-host.out" || { echo "the tray host did not start"; exit 1; }
}
stop_tray_host() { kill "$tray_host_pid"; wait "$tray_host_pid" 2>/dev/null; rm -f "$work/tray-host.out"; }

mini="Ondalume - Mini player"
# The tray shows the mini window and the user clicks it. (openbox maps a new window without the
# focus unless the request carries the time of a user's action, and a D-Bus click has none.)
show_mini() {  # PID
  tray_activate "$1" && wait_until 10 viewable "$mini" && "$helper" activate "$mini" &&
    wait_until 10 active_is "$mini"
}
# A live station on loopback, started once for the groups that record; sets $port.
port=
live_stream() {
  [ -n "$port" ] && return
  ffmpeg -loglevel error -f lavfi -i "sine=frequency=330:duration=4" -b:a 128k "$work/live.mp3"
  coproc STREAM { exec python3 "$here/slow_stream.py" "$work/live.mp3"; }
  read -r port <&"${STREAM[0]}"
}
recordings=$work/recordings
start_tray_host

group_hooks() {
case_name "the programs users run carry no test hooks"
# A program that is missing fails the case: grep's error is not "no match".
for program in "$bin" "$build/ondalume-web" "$build/ondalume-desktop" "$test_bin"; do
  [ -f "$program" ] || fail "$(basename "$program") is missing"
done
for program in "$bin" "$build/ondalume-web" "$build/ondalume-desktop"; do
  [ -f "$program" ] && grep -aq -e ONDALUME_DESKTOP_TEST_SCRIPT -e ONDALUME_DEVTOOLS "$program" &&
    fail "$(basename "$program") reads a test variable"
done
grep -aq ONDALUME_DESKTOP_TEST_SCRIPT "$test_bin" || fail "the test build has no test script hook"
}

# ---------------------------------------------------------------------------------------------
group_main() {
records=$work/records
mkdir -p "$records"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=3" -b:a 128k "$records/tone.mp3"
echo "not for the page" >"$records/secret.txt"

cat >"$work/bridge.js" <<JS
(async () => {
  const report = (name, value) => console.log('ONDALUME-TEST ' + JSON.stringify({ name, value }));
  const b = window.__ONDALUME__;
  report('label', b.label);
  try { await b.invoke('mini_player_action', { action: 'Stop' }); report('unknown-action', 'resolved'); }
  catch (e) { report('unknown-action', e); }
  try { await b.invoke('no_such_command', {}); report('unknown-command', 'resolved'); }
  catch (e) { report('unknown-command', e); }
  let strayProbe = false;
  await b.listen('probe', () => { strayProbe = true; });
  await b.emitTo('mini', 'probe', 1);
  // the mini window's page asks for a snapshot when it loads, whenever that happens to be
  const relayed = new Promise((resolve) =>
    b.listen('mini-player-action', (p) => { if (p && p.action !== 'snapshot') resolve(p); }));
  await b.invoke('mini_player_action', { action: 'volume', value: 0.5 });
  report('relayed', await relayed);
  const list = await b.invoke('list_recordings', { outputDir: '$records' });
  const part = await fetch(b.fileUrl(list[0].path), { headers: { Range: 'bytes=0-9' } });
  report('range', { status: part.status, length: (await part.arrayBuffer()).byteLength });
  const whole = await fetch(b.fileUrl(list[0].path));
  report('whole', { status: whole.status, length: (await whole.arrayBuffer()).byteLength });
  try { await fetch(b.fileUrl('$records/secret.txt')); report('ungranted', 'served'); }
  catch { report('ungranted', 'refused'); }
  report('stray-probe', strayProbe);
  localStorage.setItem('ondalume.desktop-test', 'kept');
  b.listen('tray-toggle-playback', (payload) => report('tray-toggle', payload));
  report('ready', true);
})();
JS

case_name "the main window shows the rendered UI and its calls reach the backend"
log1=$artifacts/desktop-main.log
start_program "$log1" "$work/bridge.js"
main_pid=$pid
wait_until 30 viewable Ondalume || fail "main window never mapped"
wait_until 30 rendered "$artifacts/desktop-main.png" || fail "screenshot is blank"
wait_until 30 reported "$log1" ready || fail "the page's script did not finish"
window_shot Ondalume "$artifacts/screenshot-main.png" || fail "no screenshot of the main window"
expect_report "$log1" label '"main"'
expect_report "$log1" unknown-action '"Controle desconhecido"'
expect_report "$log1" unknown-command '"comando no_such_command nao encontrado"'
expect_report "$log1" relayed '{"action":"volume","value":0.5}'
expect_report "$log1" range "{\"status\":206,\"length\":10}"
expect_report "$log1" whole "{\"status\":200,\"length\":$(stat -c %s "$records/tone.mp3")}"
expect_report "$log1" ungranted '"refused"'
expect_report "$log1" stray-probe false
hidden "Ondalume - Mini player" || fail "the mini window is visible at start"

case_name "closing the main window hides it and the program keeps running"
"$helper" close Ondalume
wait_until 10 hidden Ondalume || fail "main window still shown after close"
sleep 0.5
alive $main_pid || fail "program ended on close"

case_name "the tray's Activate shows the mini window in the work area's corner"
tray_activate $main_pid || fail "Activate call failed"
wait_until 10 viewable "Ondalume - Mini player" || fail "mini window not shown"
[ "$(position "Ondalume - Mini player")" = "1488,852" ] ||
  fail "mini window at $(position "Ondalume - Mini player"), expected 1488,852"
import -window root "$artifacts/desktop-mini.png" 2>/dev/null
window_shot "Ondalume - Mini player" "$artifacts/screenshot-mini.png" || fail "no screenshot of the mini window"

case_name "the menu's play/pause reaches every window as an event"
menu_click $main_pid 2
wait_until 10 reported "$log1" tray-toggle || fail "tray-toggle-playback not delivered"
expect_report "$log1" tray-toggle null

case_name "a second launch raises the first instance and exits"
"$bin" --endpoints "$work/endpoints.json" >"$artifacts/desktop-second.log" 2>&1 &
second=$!
wait_until 15 gone $second || fail "second launch still running"
wait "$second"; [ $? -eq 0 ] || fail "second launch did not exit with 0"
wait_until 10 viewable Ondalume || fail "main window not raised by the second launch"

case_name "the menu's quit ends the program with code 0"
menu_click $main_pid 3
wait_until 15 gone $main_pid || fail "program still running after quit"
wait "$main_pid"; code=$?
[ $code -eq 0 ] || fail "exit code $code"

}

# ---------------------------------------------------------------------------------------------
group_mini() {
# The page pins and unpins the mini window as a user does with its pin button; each play/pause
# of the tray menu runs the next step, so that this script sets the pace.
cat >"$work/pin.js" <<JS
(async () => {
  const report = (name, value) => console.log('ONDALUME-TEST ' + JSON.stringify({ name, value }));
  const b = window.__ONDALUME__;
  const pins = [1, 0];
  let step = 0;
  await b.listen('tray-toggle-playback', async () => {
    const value = pins[step++];
    report('pin-' + value, await b.invoke('mini_player_action', { action: 'pin', value }));
  });
  report('ready', true);
})();
JS
case_name "the mini window hides when it loses the focus"
log3=$artifacts/desktop-mini-focus.log
start_program "$log3" "$work/pin.js"
pin_pid=$pid
wait_until 30 reported "$log3" ready || fail "the page's script did not finish"
wait_until 10 viewable Ondalume || fail "main window never mapped"
show_mini $pin_pid || fail "the mini window was not shown with the focus"
"$helper" activate Ondalume
wait_until 10 active_is Ondalume || fail "the main window did not get the focus"
wait_until 10 hidden "$mini" || fail "the mini window stayed after losing the focus"

case_name "a pinned mini window stays above the others, also when it loses the focus"
menu_click $pin_pid 2
wait_until 10 reported "$log3" pin-1 || fail "pin not answered"
expect_report "$log3" pin-1 null
show_mini $pin_pid || fail "the mini window was not shown with the focus"
wait_until 10 kept_above "$mini" || fail "the window manager does not keep the pinned window above"
"$helper" activate Ondalume
wait_until 10 active_is Ondalume || fail "the main window did not get the focus"
sleep 1
viewable "$mini" || fail "the pinned mini window was hidden on losing the focus"

case_name "unpinned, it is no longer kept above and hides again on losing the focus"
menu_click $pin_pid 2
wait_until 10 reported "$log3" pin-0 || fail "unpin not answered"
wait_until 10 not_kept_above "$mini" || fail "the unpinned window is still kept above"
"$helper" activate "$mini"
wait_until 10 active_is "$mini" || fail "the mini window did not get the focus back"
"$helper" activate Ondalume
wait_until 10 hidden "$mini" || fail "the unpinned mini window stayed after losing the focus"
menu_click $pin_pid 3
wait_until 15 gone $pin_pid || fail "program still running after quit"

}

# ---------------------------------------------------------------------------------------------
group_reload() {
# A page that loads again (as after its web process ended) asks anew for its events; the request
# of the page it replaced must not swallow them.
cat >"$work/reload.js" <<JS
(async () => {
  const report = (name, value) => console.log('ONDALUME-TEST ' + JSON.stringify({ name, value }));
  const b = window.__ONDALUME__;
  if (!sessionStorage.getItem('ondalume.reloaded')) {
    sessionStorage.setItem('ondalume.reloaded', '1');
    location.reload();
    return;
  }
  const echoed = new Promise((resolve) => b.listen('reload-probe', resolve));
  await b.emitTo('main', 'reload-probe', { again: true });
  report('echoed', await echoed);
  b.listen('tray-toggle-playback', (payload) => report('tray-toggle', payload));
  report('ready', true);
})();
JS

case_name "a page loaded again gets its events and its answers"
log_reload=$artifacts/desktop-reload.log
start_program "$log_reload" "$work/reload.js"
reload_pid=$pid
wait_until 30 reported "$log_reload" ready || fail "the reloaded page's script did not finish"
expect_report "$log_reload" echoed '{"again":true}'
menu_click $reload_pid 2
wait_until 10 reported "$log_reload" tray-toggle || fail "tray-toggle-playback not delivered after the reload"

# The network process carries the bridge's requests; WebKit starts it again when it ends, and
# the page must then ask anew for its events instead of going deaf for the rest of the session.
case_name "events reach the page again after the network process ends"
network_process=$(pgrep -P $reload_pid -f WebKitNetworkProcess)
[ -n "$network_process" ] || fail "no network process"
kill -KILL $network_process
wait_until 10 gone $network_process || fail "the network process did not end"
menu_click $reload_pid 2
wait_until 30 reported_times "$log_reload" tray-toggle 2 ||
  fail "tray-toggle-playback not delivered after the network process ended"
menu_click $reload_pid 3
wait_until 15 gone $reload_pid || fail "program still running after quit"

}

# ---------------------------------------------------------------------------------------------
group_recording() {
live_stream
cat >"$work/recording.js" <<JS
(async () => {
  const report = (name, value) => console.log('ONDALUME-TEST ' + JSON.stringify({ name, value }));
  const b = window.__ONDALUME__;
  report('storage', localStorage.getItem('ondalume.desktop-test'));
  b.listen('tray-exit-blocked', async (payload) => {
    report('exit-blocked', payload);
    await b.invoke('stop_recording', {});
    report('stopped', true);
  });
  const path = await b.invoke('start_recording',
    { radioName: 'Radio Teste', streamUrl: 'http://127.0.0.1:$port/live', outputDir: '$recordings' });
  report('recording', path);
})();
JS

case_name "quit is refused while recording and works once it stops; local storage persists"
log2=$artifacts/desktop-recording.log
start_program "$log2" "$work/recording.js"
rec_pid=$pid
wait_until 30 reported "$log2" recording || fail "recording did not start"
expect_report "$log2" storage '"kept"'  # local storage outlives the program
wait_until 30 audio_written "$recordings" || fail "no audio recorded"
"$helper" close Ondalume
wait_until 10 hidden Ondalume || fail "main window still shown after close"
menu_click $rec_pid 3
wait_until 10 reported "$log2" exit-blocked || fail "tray-exit-blocked not delivered"
alive $rec_pid || fail "program ended while recording"
wait_until 10 viewable Ondalume || fail "main window not brought forward"
wait_until 15 reported "$log2" stopped || fail "recording did not stop"
menu_click $rec_pid 3
wait_until 15 gone $rec_pid || fail "program still running after quit"
wait "$rec_pid"; code=$?
[ $code -eq 0 ] || fail "exit code $code"
recorded=$(ls "$recordings"/*.mp3 2>/dev/null | head -1)
[ -n "$recorded" ] && ffprobe -v error -show_entries format=duration -of csv=p=0 "$recorded" >/dev/null ||
  fail "no readable recording"

case_name "a termination signal while recording finishes the file and leaves no FFmpeg"
rm -rf "$recordings"
start_program "$artifacts/desktop-signal.log" "$work/recording.js"
sig_pid=$pid
wait_until 30 reported "$artifacts/desktop-signal.log" recording || fail "recording did not start"
wait_until 30 audio_written "$recordings" || fail "no audio recorded"
kill -TERM $sig_pid
wait_until 15 gone $sig_pid || fail "program still running after SIGTERM"
wait "$sig_pid"; code=$?
[ $code -eq 0 ] || fail "exit code $code after SIGTERM"
pgrep -f "$recordings" >/dev/null && fail "FFmpeg left running"
recorded=$(ls "$recordings"/*.mp3 2>/dev/null | head -1)
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$recorded" 2>/dev/null)
[ -n "$duration" ] || fail "recording unreadable after SIGTERM"

}

# ---------------------------------------------------------------------------------------------
group_media() {
. "$here/media_cases.sh"
}

# ---------------------------------------------------------------------------------------------
group_no_tray() {
live_stream
# Without a tray host (GNOME's default) nothing could bring a hidden window back: the close
# button ends the program, and the player bar offers the mini player. A host that comes later
# takes over.
stop_tray_host
cat >"$work/no-tray.js" <<'JS'
(async () => {
  const report = (name, value) => console.log('ONDALUME-TEST ' + JSON.stringify({ name, value }));
  const b = window.__ONDALUME__;
  report('tray-host', await b.trayHost());
  b.listen('tray-host-changed', (hosted) => report('tray-host-changed-' + hosted, hosted));
  const appears = (selector) => new Promise((resolve) => {
    const look = () => {
      const found = document.querySelector(selector);
      if (found) resolve(found); else setTimeout(look, 100);
    };
    look();
  });
  // the player bar shows once a station is current; the cards come once the stored catalogue
  // has been read
  (await appears('.station-card')).click();
  const button = await appears('.player-bar button[title="Mini player"]');
  report('mini-button', button.getAttribute('aria-label'));
  button.click();
})();
JS

case_name "without a tray host the player bar opens the mini player"
log4=$artifacts/desktop-no-tray.log
start_program "$log4" "$work/no-tray.js"
bare_pid=$pid
wait_until 30 reported "$log4" mini-button || fail "no mini player button in the player bar"
expect_report "$log4" tray-host false
expect_report "$log4" mini-button '"Mini player"'
wait_until 10 viewable "$mini" || fail "the button did not show the mini window"

case_name "a tray host that comes later takes over: closing hides the main window"
start_tray_host
wait_until 10 reported "$log4" tray-host-changed-true || fail "the page was not told of the tray host"
"$helper" close Ondalume
wait_until 10 hidden Ondalume || fail "main window still shown after close"
sleep 0.5
alive $bare_pid || fail "program ended on close with a tray host"

case_name "once the host is gone, a second launch shows the main window and closing ends the program"
stop_tray_host
wait_until 10 reported "$log4" tray-host-changed-false || fail "the page was not told the tray host left"
"$bin" --endpoints "$work/endpoints.json" >"$artifacts/desktop-second-no-tray.log" 2>&1; code=$?
[ $code -eq 0 ] || fail "second launch exited with $code"
wait_until 10 viewable Ondalume || fail "main window not shown by the second launch"
"$helper" close Ondalume
wait_until 15 gone $bare_pid || fail "program still running after closing its window"
wait "$bare_pid"; code=$?
[ $code -eq 0 ] || fail "exit code $code"

cat >"$work/no-tray-recording.js" <<JS
(async () => {
  const report = (name, value) => console.log('ONDALUME-TEST ' + JSON.stringify({ name, value }));
  const b = window.__ONDALUME__;
  // the user answers the confirmation: first Cancel, then OK
  const answers = [false, true];
  window.confirm = (question) => {
    const answer = answers.shift();
    report('confirm-' + answer, question);
    return answer;
  };
  report('recording', await b.invoke('start_recording',
    { radioName: 'Radio Teste', streamUrl: 'http://127.0.0.1:$port/live', outputDir: '$recordings' }));
})();
JS

case_name "without a tray host, closing while recording asks: Cancel keeps the window, OK stops and quits"
rm -rf "$recordings"
log5=$artifacts/desktop-no-tray-recording.log
start_program "$log5" "$work/no-tray-recording.js"
ask_pid=$pid
wait_until 30 reported "$log5" recording || fail "recording did not start"
wait_until 30 audio_written "$recordings" || fail "no audio recorded"
"$helper" close Ondalume
wait_until 10 reported "$log5" confirm-false || fail "closing did not ask"
expect_report "$log5" confirm-false '"Uma gravação está em andamento. Parar a gravação e sair?"'
sleep 0.5
alive $ask_pid || fail "program ended although the user cancelled"
viewable Ondalume || fail "main window gone although the user cancelled"
"$helper" close Ondalume
wait_until 10 reported "$log5" confirm-true || fail "closing again did not ask"
wait_until 15 gone $ask_pid || fail "program still running after OK"
wait "$ask_pid"; code=$?
[ $code -eq 0 ] || fail "exit code $code"
pgrep -f "$recordings" >/dev/null && fail "FFmpeg left running"
recorded=$(ls "$recordings"/*.mp3 2>/dev/null | head -1)
[ -n "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$recorded" 2>/dev/null)" ] ||
  fail "recording unreadable after quitting"

start_tray_host  # as the other groups expect
}

# ---------------------------------------------------------------------------------------------
group_display() {
case_name "a display that cannot be opened ends the start with the fatal message"
DISPLAY=:99999 "$bin" >"$work/fatal.out" 2>"$work/fatal.err"; code=$?
[ $code -eq 1 ] || fail "exit code $code"
grep -qx "erro ao executar o Ondalume: nao foi possivel abrir a tela" "$work/fatal.err" ||
  fail "stderr: $(cat "$work/fatal.err")"

}

group_install() {
case_name "cmake --install puts the program, its menu entry and its icons in place"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "install failed"
for f in bin/ondalume bin/ondalume-web bin/ondalume-desktop share/applications/br.com.ondalume.desktop.desktop \
  share/icons/hicolor/{32x32,128x128,256x256}/apps/br.com.ondalume.desktop.png \
  share/icons/hicolor/scalable/apps/br.com.ondalume.desktop.svg; do
  [ -s "$prefix/$f" ] || fail "missing $f"
done
grep -qx "Icon=br.com.ondalume.desktop" "$prefix/share/applications/br.com.ondalume.desktop.desktop" ||
  fail "menu entry names another icon"

}

groups=(hooks main mini reload recording media no_tray display install)
if [ "${1:-}" = --list ]; then
  printf '%s\n' "${groups[@]}"
  exit 0
fi
chosen=("${groups[@]}")
[ $# -gt 0 ] && chosen=("$@")
for group in "${chosen[@]}"; do
  if [[ " ${groups[*]} " != *" $group "* ]]; then
    fail "no group of cases named $group (cases.sh BUILD --list lists them)"
    continue
  fi
  "group_$group"
done

echo "desktop cases: $failures failure(s)"
[ $failures -eq 0 ]
