# Sourced by the scripts that unpack Debian's source packages: adds source lines for the
# archives apt already takes Debian's binary packages from, in the format of the file they
# come from, and sets `refresh=1` when it did (apt's lists must then be read again).
SUDO=${SUDO-}
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
sources_file=/etc/apt/sources.list.d/ondalume-deb-src
refresh=${refresh:-0}
if [ ! -f "$sources_file.sources" ] && [ ! -f "$sources_file.list" ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed '/^Types:/s/.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee "$sources_file.sources" >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee "$sources_file.list" >/dev/null
  fi
  refresh=1
fi
