# The loopback ICY station the benchmarks listen to. Source it from the repository's root, then:
#   build_icy_serve WORK          builds the station server into WORK/icy_serve
#   start_station WORK TITLE      serves a 30-second tone at 192 kbit/s (24,000 bytes/s, so the
#                                 stream plays in real time, icy-metaint 16000) with TITLE on
#                                 air until stop_station; sets station_url
#   stop_station                  for the script's cleanup

build_icy_serve() {
  c++ -O2 -std=c++20 -Itests/cpp bench/metadata/icy_serve.cpp tests/cpp/support/icy_server.cpp \
    tests/cpp/support/test_server.cpp -pthread -o "$1/icy_serve"
}

start_station() {
  local work=$1 title=$2
  build_icy_serve "$work"
  ffmpeg -v error -f lavfi -i sine=frequency=440:duration=30 -ac 2 -ar 44100 -b:a 192k \
    "$work/tone.mp3"
  # The server runs until its input closes: the script holds the fifo open on descriptor 3.
  mkfifo "$work/hold"
  "$work/icy_serve" "$work/tone.mp3" 24000 16000 "$title" <"$work/hold" >"$work/url" &
  station_pid=$!
  exec 3>"$work/hold"
  until [ -s "$work/url" ]; do sleep 0.05; done
  station_url=$(cat "$work/url")
}

stop_station() {
  exec 3>&- 2>/dev/null || true
  if [ -n "${station_pid:-}" ]; then wait "$station_pid" 2>/dev/null || true; fi
}
