#!/usr/bin/env bash
# Installs every Debian package and npm module the project needs. Quiet and idempotent:
# packages already present are not touched, and apt's lists are refreshed only when
# something is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config ninja-build ccache clang clang-14 clang-format clang-tidy
  libclang-rt-14-dev
  libcurl4-openssl-dev nlohmann-json3-dev libutf8proc-dev unicode-data libglib2.0-dev libgtk-3-dev
  libwebkit2gtk-4.1-dev libdbusmenu-glib-dev libsodium-dev libbrotli-dev libgtest-dev
  libsoup-3.0-dev zlib1g-dev
  ffmpeg mpg123 mp3val minisign hyperfine python3 libx11-dev
  chromium xvfb xauth dbus dbus-x11 at-spi2-core imagemagick librsvg2-bin openbox x11-utils python3-gi
  dpkg-dev fakeroot appstream desktop-file-utils curl icecast2
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js may come from elsewhere (with its own npm); Debian's is the fallback.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# cpp-httplib's header, for the web shell.
scripts/fetch-httplib.sh

# The UI's modules, exactly as the lock file pins them.
if [ -f ui/package-lock.json ]; then
  if [ ! -d ui/node_modules ] || [ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]; then
    (cd ui && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi

# The end-to-end tests' modules (playwright-core only; the browser is Debian's chromium).
if [ -f tests/e2e/package-lock.json ]; then
  if [ ! -d tests/e2e/node_modules ] || [ tests/e2e/package-lock.json -nt tests/e2e/node_modules/.package-lock.json ]; then
    (cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
