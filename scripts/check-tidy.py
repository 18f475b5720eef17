#!/usr/bin/env python3
"""clang-tidy over src/ with the checks in .clang-tidy; any finding fails.

A file found clean is remembered in the cache folder under a key made of the checks, its
compile command, the file and every project header it includes (as the build last saw them),
so a later run, in this clone or another one on the machine, checks only what changed.
Usage: scripts/check-tidy.py [BUILD_DIR]   (a configured and built Ninja build with
compile_commands.json)
"""
import concurrent.futures
import hashlib
import json
import os
import re
import subprocess
import sys

repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(repo, "build"))
cache = os.path.join(os.environ.get("ONDALUME_CACHE", os.path.expanduser("~/.cache/ondalume")),
                     "tidy")
src = os.path.join(repo, "src") + os.sep


def read(path):
    with open(path, "rb") as f:
        return f.read()


def included_headers(object_file):
    """The project headers the object was compiled from, from Ninja's dependency log."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps", object_file], check=True,
                         capture_output=True, text=True).stdout
    headers = []
    for line in out.splitlines()[1:]:
        path = os.path.normpath(os.path.join(build, line.strip()))
        if path.startswith(repo + os.sep) and os.path.isfile(path):
            headers.append(path)
    return sorted(set(headers))


def key_of(entry, checks):
    digest = hashlib.sha256(checks)
    # The command names the build folder; the key must not, so clones share results.
    digest.update(entry["command"].replace(repo, "").replace(build, "").encode())
    output = re.search(r"\s-o\s+(\S+)", entry["command"]).group(1)
    for path in [entry["file"]] + included_headers(output):
        digest.update(os.path.relpath(path, repo).encode() + b"\0" + read(path))
    return digest.hexdigest()


def tidy(source):
    run = subprocess.run(["clang-tidy", "-p", build, "--quiet", source],
                         capture_output=True, text=True)
    return run.returncode, run.stdout


def main():
    os.makedirs(cache, exist_ok=True)
    checks = read(os.path.join(repo, ".clang-tidy"))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if e["file"].startswith(src)]
    todo = {}
    for entry in entries:
        key = key_of(entry, checks)
        if not os.path.exists(os.path.join(cache, key)):
            todo[entry["file"]] = key
    print(f"clang-tidy: {len(entries) - len(todo)} of {len(entries)} files known clean, "
          f"{len(todo)} to check", flush=True)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 1) as pool:
        for source, (code, output) in zip(todo, pool.map(tidy, todo)):
            if code == 0:
                open(os.path.join(cache, todo[source]), "w").close()
            else:
                failed += 1
                print(output, end="", flush=True)
    if failed:
        print(f"clang-tidy: {failed} files with findings")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
