#!/usr/bin/env bash
# The updater against its references, measured in the same run on a 64 MiB package:
#   1. signature verification (prehashed "ED" and legacy "Ed"), beside `minisign -V`;
#   2. a whole update from a loopback server (manifest, download, verification, atomic
#      replacement flushed to disk), beside `curl` fetching the same package, `minisign -V`
#      and `sync` of the fetched file.
# Run after scripts/build.sh; BUILD=<folder> picks another build.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="$PWD/${BUILD:-build}"
[ -f "$build/libondalume_update.a" ] || { echo "build the program first (scripts/build.sh)"; exit 1; }
work=$(mktemp -d)
cleanup() {
  [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mean_of() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["mean"])' "$@"; }
ratio() { python3 -c 'import sys; a,b=map(float,sys.argv[1:]); print(f"{a*1000:.1f} ms vs {b*1000:.1f} ms -> {a/b:.2f}x")' "$@"; }

c++ -std=c++20 -O2 -I src -I "$build/generated" bench/update/update_bench.cpp \
  "$build/libondalume_update.a" "$build/libondalume_base.a" -lsodium -lcurl -o "$work/update_bench"
bench="$work/update_bench"

mkdir "$work/site"
head -c $((64 << 20)) /dev/urandom > "$work/site/ondalume"
minisign -G -W -p "$work/pub" -s "$work/sec" >/dev/null
minisign -S -s "$work/sec" -m "$work/site/ondalume" -x "$work/prehashed.minisig" >/dev/null
minisign -S -l -s "$work/sec" -m "$work/site/ondalume" -x "$work/legacy.minisig" >/dev/null

echo "== 1. verifying a 64 MiB package vs minisign -V"
for kind in prehashed legacy; do
  hyperfine --style basic --warmup 2 --runs 15 --export-json "$work/$kind.json" \
    -n ours "$bench verify $work/site/ondalume $work/$kind.minisig $work/pub" \
    -n "minisign -V" "minisign -V -q -p $work/pub -x $work/$kind.minisig -m $work/site/ondalume" >/dev/null
  echo "$kind: $(ratio "$(mean_of "$work/$kind.json" 0)" "$(mean_of "$work/$kind.json" 1)")"
done

echo "== 2. whole update from loopback vs curl + minisign -V + sync"
port=$((20000 + RANDOM % 20000))
python3 - "$work/site" "$port" "$work/prehashed.minisig" <<'PY' &
import base64, functools, http.server, json, sys
site, port, sig = sys.argv[1], int(sys.argv[2]), sys.argv[3]
json.dump({"version": "9.0.0", "platforms": {"linux-x86_64": {
    "url": f"http://127.0.0.1:{port}/ondalume",
    "signature": base64.b64encode(open(sig, "rb").read()).decode()}}},
    open(f"{site}/latest.json", "w"))
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
handler = functools.partial(Quiet, directory=site)
http.server.ThreadingHTTPServer(("127.0.0.1", port), handler).serve_forever()
PY
server_pid=$!
for _ in $(seq 50); do curl -sf "http://127.0.0.1:$port/latest.json" >/dev/null && break; sleep 0.1; done
hyperfine --style basic --warmup 1 --runs 10 --export-json "$work/update.json" \
  --prepare "printf antigo > $work/target" \
  -n ours "$bench update http://127.0.0.1:$port/latest.json $work/pub $work/target" \
  -n "curl + minisign -V + sync" "curl -sf -o $work/fetched http://127.0.0.1:$port/ondalume && minisign -V -q -p $work/pub -x $work/prehashed.minisig -m $work/fetched && sync $work/fetched" >/dev/null
printf antigo > "$work/target"
"$bench" update "http://127.0.0.1:$port/latest.json" "$work/pub" "$work/target"
cmp -s "$work/target" "$work/site/ondalume" || { echo "the update did not install the package"; exit 1; }
echo "update vs curl + minisign -V + sync: $(ratio "$(mean_of "$work/update.json" 0)" "$(mean_of "$work/update.json" 1)")"
