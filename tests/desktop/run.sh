#!/usr/bin/env bash
# Drives the real desktop program on a virtual screen (1920x1080, Xvfb, with the openbox window
# manager that cases.sh starts) and a private session bus. Usage: tests/desktop/run.sh
# [BUILD_DIR [GROUP...]]: only the groups of cases named, all by default (`--list` as the group
# lists them). Screenshots and logs go to $ONDALUME_ARTIFACTS.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export ONDALUME_ARTIFACTS=${ONDALUME_ARTIFACTS:-$root/artifacts}
mkdir -p "$ONDALUME_ARTIFACTS"
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
  "$root/tests/desktop/cases.sh" "$build" "${@:2}"
