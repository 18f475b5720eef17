#!/usr/bin/env bash
# Start-up and memory of the desktop program beside a bare WebKitGTK window, on a virtual
# screen. Usage: bench/desktop/run.sh [BUILD_DIR] (default build/, made by scripts/build.sh).
# Prints, for each: time from launch to the first painted page (median of 5 runs taken in turns;
# paint_wait reads the window's picture every 10 ms until it holds more than its background) and
# memory (PSS of the program and its web processes) after 10 s idle once painted, then our
# figures as multiples of the bare window's, the phases of our start and the moment the first
# station cards are drawn, beside the bare window's first paint.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
if [ -z "${ONDALUME_BENCH_INNER:-}" ]; then
  export ONDALUME_BENCH_INNER=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" "$build"
fi

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
cc -O2 -o "$work/bare_window" "$root/bench/desktop/bare_window.c" \
  $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
cc -O2 -o "$work/paint_wait" "$root/bench/desktop/paint_wait.c" $(pkg-config --cflags --libs x11)
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache
mkdir -p "$HOME"
# Every service on a closed loopback port, as in the desktop tests: nothing leaves the machine.
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 "$root/tests/closed_endpoints.py" "$closed" >"$work/endpoints.json"
# Both draw the same way (shared memory; there is no GPU on a virtual screen).
export WEBKIT_DISABLE_DMABUF_RENDERER=1

now_ms() { date +%s%3N; }
tree_pids() {  # the process and all its descendants
  local pid=$1; echo "$pid"
  for child in $(pgrep -P "$pid"); do tree_pids "$child"; done
}
pss_kb() { awk '/^Pss:/{s+=$2} END{print s+0}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }

# Starts COMMAND, prints the milliseconds until its window TITLE is painted; leaves it running
# with its process id in $started, its launch (epoch ms) in $launched and its output in
# $work/output.
start_until_painted() {  # TITLE COMMAND...
  local title=$1; shift
  launched=$(now_ms)
  "$@" >"$work/output" 2>&1 &
  started=$!
  "$work/paint_wait" "$title" "$launched"
}

stop_started() { kill "$started"; wait "$started" 2>/dev/null || true; sleep 1; }

first_paint_ms() {  # TITLE COMMAND...
  start_until_painted "$@"
  stop_started
}

# PSS of the program and its web processes after 10 s idle, counted from its first paint; each
# process's PSS, RSS and anonymous memory go to $work/TITLE.processes. PSS splits the pages a
# process shares by the number of processes mapping them, so other WebKit programs running on
# this machine lower it: RSS and anonymous memory do not depend on them.
pss_total_kb() {  # TITLE COMMAND...
  start_until_painted "$@" >/dev/null
  sleep 10
  local total=0
  for p in $(tree_pids "$started"); do
    total=$((total + $(pss_kb "$p")))
    awk -v name="$(cat "/proc/$p/comm" 2>/dev/null)" '/^(Pss|Rss|Anonymous):/{v[$1]=$2/1024}
      END{printf "  %-16s PSS %6.1f MB   RSS %6.1f MB   anonymous %5.1f MB\n", name, v["Pss:"], v["Rss:"], v["Anonymous:"]}' \
      "/proc/$p/smaps_rollup" >>"$work/$1.processes" 2>/dev/null || true
  done
  echo "$total $(pss_kb "$started")"
  stop_started
}

median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
mb() { echo "scale=1; $1 / 1024" | bc; }

bare=("$work/bare_window")
# The program the menu entry starts.
menu_program=$(sed -n 's/^Exec=//p' "$root/src/shell/desktop/br.com.ondalume.desktop.desktop")
ours=("$build/$menu_program" --endpoints "$work/endpoints.json")
# Warm the disk cache and the storage folders.
first_paint_ms bare "${bare[@]}" >/dev/null
first_paint_ms Ondalume "${ours[@]}" >/dev/null
# The two take turns, so load from elsewhere on this shared machine weighs on both alike.
for _ in 1 2 3 4 5; do
  first_paint_ms bare "${bare[@]}" >>"$work/bare.ms"
  first_paint_ms Ondalume "${ours[@]}" >>"$work/ours.ms"
done
read -r bare_total bare_own < <(pss_total_kb bare "${bare[@]}")
read -r ours_total ours_own < <(pss_total_kb Ondalume "${ours[@]}")
bare_ms=$(median <"$work/bare.ms")
ours_ms=$(median <"$work/ours.ms")

report() {  # NAME MS TOTAL_KB OWN_KB
  printf '%-22s first paint %5d ms   PSS total %7.1f MB   program alone %6.1f MB\n' \
    "$1" "$2" "$(mb "$3")" "$(mb "$4")"
}
report "bare WebKitGTK window" "$bare_ms" "$bare_total" "$bare_own"
report "ondalume" "$ours_ms" "$ours_total" "$ours_own"
printf 'ondalume / bare: first paint %.2fx (goal 1.15x), PSS %.2fx (goal 1.25x)\n' \
  "$(echo "$ours_ms / $bare_ms" | bc -l)" "$(echo "$ours_total / $bare_total" | bc -l)"
echo "per process, bare:"; cat "$work/bare.processes"
echo "per process, ondalume:"; cat "$work/Ondalume.processes"

# Where our time before the first paint goes: the test build (the same page, with the test
# hooks) runs phases.js in the main window, which reports the page's start-up marks.
echo "where ondalume's first paint goes (test build, median of 5, from launch):"
for _ in 1 2 3 4 5; do
  start_until_painted Ondalume env ONDALUME_DEVTOOLS=1 \
    ONDALUME_DESKTOP_TEST_SCRIPT="$root/bench/desktop/phases.js" \
    "$build/ondalume-desktop-test" --endpoints "$work/endpoints.json" >"$work/painted"
  for _ in $(seq 100); do grep -q 'startup-phases ' "$work/output" && break; sleep 0.05; done
  echo "$launched $(cat "$work/painted") $(sed -n 's/.*startup-phases //p' "$work/output" | head -1)" >>"$work/phases"
  stop_started
done
python3 "$root/bench/desktop/phases.py" "$work/phases" "$bare_ms"
