# The desktop's media controls (MPRIS 2 on the session bus) and notifications; sourced by
# cases.sh, whose helpers and folders it uses. A loopback station plays a song with an ICY
# title; gdbus reads the player and asks it to quit as media panels do.

mpris() {  # METHOD-OR-PROPERTY call: gdbus call on the player object
  gdbus call --session --dest org.mpris.MediaPlayer2.ondalume --object-path /org/mpris/MediaPlayer2 "$@" 2>&1
}
mpris_get() { mpris --method org.freedesktop.DBus.Properties.Get "$1" "$2"; }
player_get() { mpris_get org.mpris.MediaPlayer2.Player "$1"; }
status_is() { [ "$(player_get PlaybackStatus)" = "(<'$1'>,)" ]; }
# "Playing" is shown from the moment a start is asked; a start the web view refuses falls back
# to "Stopped" within moments, so playing is "Playing" still after a while.
plays() { wait_until 30 status_is Playing && sleep 2 && status_is Playing; }
metadata_has() { player_get Metadata | grep -qF "$1"; }

ffmpeg -loglevel error -f lavfi -i "sine=frequency=550:duration=4" -b:a 128k "$work/song.mp3"
python3 "$here/slow_stream.py" "$work/song.mp3" "Artista Teste - Canção Teste" >"$work/icy.port" &
wait_until 10 grep -q . "$work/icy.port" || fail "the ICY stream did not start"
icy_port=$(head -1 "$work/icy.port")
media_recordings=$work/media-recordings

# Both pages seed their catalogue where the page keeps it, in IndexedDB, written as it does.
seed_catalogue=$(cat <<'JS'
  const seed = (entries) => new Promise((resolve, reject) => {
    const open = indexedDB.open('ondalume', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('catalogue');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('catalogue', 'readwrite');
      tx.objectStore('catalogue').put(JSON.stringify(entries), 'ondalume.radios.v1');
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
    };
  });
JS
)

# Waits until the bundle has taken the page over: the frame drawn at build time shows the
# player bar before any script runs, and neither a click on it nor a tray event reaches the
# player until then.
until_interactive=$(cat <<'JS'
  const untilInteractive = () => new Promise((resolve) => {
    const look = () => (performance.getEntriesByName('ondalume:rendered').length > 0 ? resolve() : setTimeout(look, 100));
    look();
  });
JS
)

# The page gets a catalogue of one loopback station, plays it, records when the tray's
# play/pause asks (the toggle itself also reaches the player, which is fine here), and stops
# recording when told that quitting was refused.
cat >"$work/media.js" <<JS
(async () => {
  const report = (name, value) => console.log('ONDALUME-TEST ' + JSON.stringify({ name, value }));
  const b = window.__ONDALUME__;
$seed_catalogue
$until_interactive
  if (!localStorage.getItem('ondalume.media-test')) {
    localStorage.setItem('ondalume.media-test', '1');
    await new Promise((r) => setTimeout(r, 1000)); // past the page's own first write
    await seed([{ id: 'teste', name: 'Rádio Teste',
      streamUrl: 'http://127.0.0.1:$icy_port/live', logo: 'http://127.0.0.1:$icy_port/logo.png',
      city: 'Porto Alegre', state: 'RS', category: '', notes: '', favorite: false, source: 'local' }]);
    localStorage.setItem('ondalume.radios-last-sync.v1', String(Date.now()));
    localStorage.setItem('ondalume.selected', 'teste');
    location.reload();
    return;
  }
  b.listen('tray-exit-blocked', async () => {
    report('exit-blocked', true);
    await b.invoke('stop_recording', {});
    report('stopped', true);
  });
  b.listen('tray-toggle-playback', async () => {
    report('recording', await b.invoke('start_recording',
      { radioName: 'Radio Teste', streamUrl: 'http://127.0.0.1:$icy_port/live', outputDir: '$media_recordings' }));
  });
  await untilInteractive();
  const play = await new Promise((resolve) => {
    const look = () => {
      const found = document.querySelector('.play-btn');
      if (found) resolve(found); else setTimeout(look, 100);
    };
    look();
  });
  play.click();
  report('play-pressed', true);
})();
JS

case_name "the media controls read what plays: status, the station, the song on air, its logo"
log_media=$artifacts/desktop-media.log
start_program "$log_media" "$work/media.js"
media_pid=$pid
wait_until 30 reported "$log_media" play-pressed || fail "the page did not press play"
plays || fail "PlaybackStatus is $(player_get PlaybackStatus)"
wait_until 30 metadata_has "'xesam:title': <'Canção Teste'>" || fail "Metadata: $(player_get Metadata)"
metadata=$(player_get Metadata)
for item in "'xesam:album': <'Rádio Teste'>" "'xesam:artist': <['Artista Teste']>" \
  "'mpris:artUrl': <'http://127.0.0.1:$icy_port/logo.png'>" "'mpris:trackid': <objectpath '/br/com/ondalume/track/"; do
  grep -qF "$item" <<<"$metadata" || fail "Metadata lacks $item: $metadata"
done
[ "$(mpris_get org.mpris.MediaPlayer2 Identity)" = "(<'Ondalume'>,)" ] || fail "Identity: $(mpris_get org.mpris.MediaPlayer2 Identity)"
desktop_entry=$(mpris_get org.mpris.MediaPlayer2 DesktopEntry)
[[ "$desktop_entry" =~ ^\(\<\'[a-z.]+\'\>,\)$ ]] || fail "DesktopEntry: $desktop_entry"
[ "$(mpris_get org.mpris.MediaPlayer2 CanQuit)" = "(<true>,)" ] || fail "CanQuit: $(mpris_get org.mpris.MediaPlayer2 CanQuit)"

# Each start below comes from the bus, with no click in the page, as a media key's would.
case_name "the media controls drive the player: pause, play, volume, stop"
volume_is() { [ "$(player_get Volume)" = "(<$1>,)" ]; }
mpris --method org.mpris.MediaPlayer2.Player.PlayPause >/dev/null
wait_until 15 status_is Paused || fail "after PlayPause: $(player_get PlaybackStatus)"
mpris --method org.mpris.MediaPlayer2.Player.Play >/dev/null
plays || fail "after Play: $(player_get PlaybackStatus)"
mpris --method org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Volume '<0.25>' >/dev/null
wait_until 15 volume_is 0.25 || fail "Volume is $(player_get Volume)"
mpris --method org.mpris.MediaPlayer2.Player.Stop >/dev/null
wait_until 15 status_is Stopped || fail "after Stop: $(player_get PlaybackStatus)"
mpris --method org.mpris.MediaPlayer2.Player.PlayPause >/dev/null
plays || fail "after PlayPause from stopped: $(player_get PlaybackStatus)"

case_name "Quit is refused while recording, as Sair is, and ends the program once it stops"
"$helper" close Ondalume
wait_until 10 hidden Ondalume || fail "main window still shown after close"
menu_click $media_pid 2
wait_until 30 reported "$log_media" recording || fail "recording did not start"
answer=$(mpris --method org.mpris.MediaPlayer2.Quit)
grep -q "Existe uma gravacao em andamento" <<<"$answer" || fail "Quit while recording answered: $answer"
wait_until 10 reported "$log_media" exit-blocked || fail "tray-exit-blocked not delivered"
alive $media_pid || fail "program ended while recording"
wait_until 10 viewable Ondalume || fail "main window not brought forward"
wait_until 15 reported "$log_media" stopped || fail "recording did not stop"
mpris --method org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit refused after the recording stopped"
wait_until 15 gone $media_pid || fail "program still running after Quit"
wait "$media_pid"; code=$?
[ $code -eq 0 ] || fail "exit code $code"

# A station that cannot be reached: the tray's play/pause then fails, and the page's notice is
# what a hidden window's user would miss.
/usr/bin/python3 "$here/notification_server.py" >"$work/notifications.out" 2>&1 &
notification_server=$!
wait_until 10 grep -q ready "$work/notifications.out" || fail "the stand-in notification server did not start"
cat >"$work/notify.js" <<JS
(async () => {
  const report = (name, value) => console.log('ONDALUME-TEST ' + JSON.stringify({ name, value }));
$seed_catalogue
$until_interactive
  if (!localStorage.getItem('ondalume.notify-test')) {
    localStorage.setItem('ondalume.notify-test', '1');
    await new Promise((r) => setTimeout(r, 1000)); // past the page's own first write
    await seed([{ id: 'muda', name: 'Rádio Muda',
      streamUrl: 'http://127.0.0.1:$closed/live', logo: '', city: '', state: '', category: '', notes: '',
      favorite: false, source: 'local' }]);
    localStorage.setItem('ondalume.radios-last-sync.v1', String(Date.now()));
    localStorage.setItem('ondalume.selected', 'muda');
    location.reload();
    return;
  }
  await untilInteractive();
  report('ready', true);
})();
JS
notified() { [ "$(grep -c '"body"' "$work/notifications.out")" -ge "$1" ]; }

case_name "while the main window is hidden a notice becomes a desktop notification; clicking it shows the window"
log_notify=$artifacts/desktop-notify.log
start_program "$log_notify" "$work/notify.js"
notify_pid=$pid
wait_until 30 reported "$log_notify" ready || fail "the page's script did not finish"
"$helper" close Ondalume
wait_until 10 hidden Ondalume || fail "main window still shown after close"
menu_click $notify_pid 2
wait_until 20 notified 1 || fail "no notification: $(cat "$work/notifications.out")"
posted=$(grep '"body"' "$work/notifications.out" | head -1)
[ "$posted" = '{"id": 1, "app": "Ondalume", "summary": "Ondalume", "body": "N\u00e3o foi poss\u00edvel iniciar esta r\u00e1dio.", "actions": ["default", "Abrir Ondalume"], "urgency": 2}' ] ||
  fail "posted: $posted"
gdbus emit --session --object-path /org/freedesktop/Notifications \
  --signal org.freedesktop.Notifications.ActionInvoked 'uint32 1' "'default'" >/dev/null || fail "could not click"
wait_until 10 viewable Ondalume || fail "clicking the notification did not show the main window"

case_name "while the main window is shown nothing is posted"
menu_click $notify_pid 2
sleep 3
notified 2 && fail "posted while the window was shown: $(tail -1 "$work/notifications.out")"
kill -TERM $notify_pid
wait_until 15 gone $notify_pid || fail "program still running after SIGTERM"
kill $notification_server 2>/dev/null
