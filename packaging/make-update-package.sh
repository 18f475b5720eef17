#!/usr/bin/env bash
# The publisher's update package of a release: the three programs of a build, stripped, in one
# gzip tar, signed as one file with minisign. Prints the manifest's platform entry.
# Usage: packaging/make-update-package.sh BUILD_DIR SECRET_KEY BASE_ADDRESS
#   e.g. packaging/make-update-package.sh build ~/.minisign/ondalume.key https://ondalume.com.br/downloads/ondalume
set -euo pipefail
build=$(cd "$1" && pwd)
key=$2
base=${3%/}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=ondalume-$version-linux-x86_64.tar.gz
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
programs=(ondalume ondalume-web ondalume-desktop)
for program in "${programs[@]}"; do
  strip -o "$stage/$program" "$build/$program"
done
tar --owner=0 --group=0 -czf "$build/$name" -C "$stage" "${programs[@]}"
minisign -S -s "$key" -m "$build/$name" -x "$build/$name.minisig" >&2
echo "\"linux-x86_64\": {\"url\": \"$base/$name\", \"signature\": \"$(base64 -w0 "$build/$name.minisig")\"}"
