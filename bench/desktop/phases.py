"""Median of each start-up phase over the runs of bench/desktop/run.sh, in milliseconds from
launch. Usage: phases.py FILE, each line `LAUNCH_MS PAINTED_MS {json of epoch ms per phase}`."""
import json
import statistics
import sys

ORDER = [
    ("navigation", "navigation starts (web process up)"),
    ("document", "document received"),
    ("script", "main script runs (bundle parsed and evaluated)"),
    ("catalogue", "catalogue read from IndexedDB"),
    ("rendered", "first render done (DOM built, grid measured)"),
    ("first-frame", "first frame begins"),
    ("painted", "painted on screen"),
]

runs = []
for line in open(sys.argv[1]):
    launch, painted, phases = (line.rstrip("\n").split(" ", 2) + [""])[:3]
    if not phases:  # the page never reported: leave the run out, and say so below
        continue
    times = {name: at - int(launch) for name, at in json.loads(phases).items()}
    times["painted"] = int(painted)
    runs.append(times)
print(f"  ({len(runs)} runs reported)")
previous = 0
for name, meaning in ORDER:
    values = [run[name] for run in runs if name in run]
    if not values:
        continue
    at = statistics.median(values)
    print(f"  {at:6.0f} ms  (+{at - previous:4.0f})  {meaning}")
    previous = at
