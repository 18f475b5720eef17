#!/usr/bin/env bash
# `ondalume --call` from launch to exit beside `curl --version` (the floor that loading libcurl
# sets), run in turns so that both see the same machine. Usage: bench/startup/run.sh [BUILD_DIR]
# (default build/). Prints the median wall time of each over RUNS turns (default 200).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export HOME=$(mktemp -d)
trap 'rm -rf "$HOME"' EXIT
python3 - "$build/ondalume" "${RUNS:-200}" <<'PY'
import statistics, subprocess, sys, time
program, runs = sys.argv[1], int(sys.argv[2])
commands = {"ondalume --call get_recording": [program, "--call", "get_recording"],
            "curl --version": ["curl", "--version"]}
times = {name: [] for name in commands}
for turn in range(runs + 5):
    for name, command in commands.items():
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        if turn >= 5:  # the first turns warm the disk cache
            times[name].append((time.perf_counter() - start) * 1000)
ours, floor = (statistics.median(times[name]) for name in commands)
for name in commands:
    print(f"{name:32} median {statistics.median(times[name]):6.1f} ms")
print(f"ratio {ours / floor:.2f}x")
PY
