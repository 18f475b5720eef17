#!/usr/bin/env bash
# Calls go down the layers only: no file of an area includes a header of an area above it or
# beside it. The command rows (app), the command-line modes (cli) and the shells (shell, with
# the desktop's) are joined by the programs alone, so none of them may include another.
# Usage: check_layers.sh SOURCE_DIR
set -euo pipefail
src=$1/src

declare -A below=(
  [core]=""
  [text]=""
  [platform]="core"
  [bridge]="core"
  [http]="core text platform"
  [lookups]="core text platform http"
  [update]="core platform http"
  [recording]="core text platform http"
  [context]="core text platform http bridge lookups recording"
  [app]="core text platform http bridge lookups update recording context"
  [cli]="core text platform http bridge lookups update recording context"
  [shell]="core text platform http bridge lookups update recording context"
)

failed=0
for area in "${!below[@]}"; do
  allowed=" $area ${below[$area]} "
  while IFS=: read -r file line included; do
    target=${included#*\"}
    target=${target%%/*}
    if [[ $allowed != *" $target "* ]]; then
      echo "${file#"$1"/}:$line: $area reaches up or across to $target"
      failed=1
    fi
  done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$src/$area" || true)
done
[ "$failed" = 0 ] && echo "every area includes only itself and the areas below it"
exit "$failed"
