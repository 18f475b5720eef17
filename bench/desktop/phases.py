"""Median of each start-up phase over the runs of bench/desktop/run.sh, in milliseconds from
launch, in the order they came, and the first station cards beside the bare window's first
paint. Usage: phases.py FILE BARE_MS, each line of FILE `LAUNCH_MS PAINTED_MS {json of epoch ms
per phase}`."""
import json
import statistics
import sys

MEANING = {
    "navigation": "navigation starts (web process up)",
    "document": "document received (holds the first frame drawn at build time)",
    "parsed": "document parsed (interactive)",
    "first-paint": "WebKit's first paint",
    "first-contentful-paint": "WebKit's first contentful paint",
    "painted": "first frame painted on screen",
    "ready": "DOMContentLoaded",
    "load": "load event",
    "script": "main script runs (bundle parsed and evaluated)",
    "catalogue": "catalogue read from IndexedDB",
    "rendered": "hydrated: the station cards replace the placeholders",
    "first-frame": "frame with the station cards begins",
}

runs = []
for line in open(sys.argv[1]):
    launch, painted, phases = (line.rstrip("\n").split(" ", 2) + [""])[:3]
    if not phases:  # the page never reported: leave the run out, and say so below
        continue
    times = {name: at - int(launch) for name, at in json.loads(phases).items()}
    times["painted"] = int(painted)
    runs.append(times)
print(f"  ({len(runs)} runs reported)")
medians = {}
for name in MEANING:
    values = [run[name] for run in runs if name in run]
    if values:
        medians[name] = statistics.median(values)
previous = 0
for name, at in sorted(medians.items(), key=lambda item: item[1]):
    print(f"  {at:6.0f} ms  (+{at - previous:4.0f})  {MEANING[name]}")
    previous = at
if "first-frame" in medians:
    bare = int(sys.argv[2])
    cards = medians["first-frame"]
    print(f"first station cards {cards:.0f} ms (test build) = {cards / bare:.2f}x the bare window's first paint (goal 1.35x)")
