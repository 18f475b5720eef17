#!/usr/bin/env bash
# Puts cpp-httplib's single header, from Debian's source package with our patches
# (scripts/patches/httplib-*.patch), where CMake looks for it:
# ${ONDALUME_CACHE:-~/.cache/ondalume}/httplib/include/httplib.h. The web shell uses it on
# Linux and Windows alike, headers only and plain HTTP: Debian's binary package is a shared
# library built with OpenSSL, zlib and Brotli, and its compression would hold back the event
# stream. Quiet and idempotent: nothing is fetched while the header of apt's newest version is
# there (the patches are part of its key).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${ONDALUME_CACHE:-$HOME/.cache/ondalume}/httplib
source scripts/deb-src.sh
version() { apt-cache showsrc --only-source cpp-httplib | sed -n 's/^Version: //p' | sort -V | tail -n 1; }
patches_digest() { cat scripts/patches/httplib-*.patch | sha256sum | cut -c1-12; }
wanted=$(version)
if [ -z "$wanted" ] || [ $refresh = 1 ]; then
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  wanted=$(version)
fi
[ -n "$wanted" ] || { echo "no source package cpp-httplib" >&2; exit 1; }
wanted="$wanted $(patches_digest)"
[ -f "$target/include/httplib.h" ] && [ "$(cat "$target/version" 2>/dev/null)" = "$wanted" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
package_version=${wanted%% *}
(cd "$work" && { apt-get source -qq "cpp-httplib=$package_version" >/dev/null 2>&1 ||
  apt-get source -q "cpp-httplib=$package_version"; })
for patch in scripts/patches/httplib-*.patch; do
  patch -s -d "$work"/cpp-httplib-*/ -p1 <"$patch"
done
rm -rf "$target"
mkdir -p "$target/include"
cp "$work"/cpp-httplib-*/httplib.h "$work"/cpp-httplib-*/LICENSE "$target/include/"
echo "$wanted" >"$target/version"
