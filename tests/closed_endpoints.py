"""Prints an --endpoints file that points every service at a closed loopback port, so that a
program under test or benchmark never reaches out of the machine. Usage: closed_endpoints.py PORT"""
import json
import sys

base = f"http://127.0.0.1:{sys.argv[1]}"
print(json.dumps({
    "api": base, "site": base, "musicbrainz": base, "coverart": base,
    "update": f"{base}/latest.json", "tiles": f"{base}/{{z}}/{{x}}/{{y}}.png",
    "directory": f"{base}/api/v1/radios", "radiobrowser": base, "chart": f"{base}/chart.json",
}))
