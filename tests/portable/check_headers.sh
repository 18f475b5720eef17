#!/usr/bin/env bash
# The portable areas of the backend build on any system: no file of ours that one of their
# sources reaches, as the preprocessor lists them, includes a POSIX header. Those headers
# belong to src/platform's `_posix` files alone, so a Windows build only needs `_win` ones.
# Usage: check_headers.sh SOURCE_DIR GENERATED_DIR COMPILER [FLAG...]
set -euo pipefail
source_dir=$1 generated_dir=$2 compiler=$3
shift 3
flags=("$@")

areas=(core bridge text http lookups recording update context cli app)
posix_header='^[[:space:]]*#[[:space:]]*include[[:space:]]*<((unistd|fcntl|signal|dirent|pthread|poll|spawn|termios|pwd|grp|dlfcn|netdb|semaphore|sched|syslog|libgen|glob|strings|fnmatch|ftw|utime|wordexp)\.h|(sys|linux|netinet|arpa|asm)/[^>]*)>'

failed=0
for area in "${areas[@]}"; do
  for file in "$source_dir"/src/"$area"/*.cpp; do
    [ -e "$file" ] || continue
    [[ $file == *_win.cpp ]] && continue  # Windows' own half, cross-compiled in its stage
    # -H names every header the preprocessor opens; ours are the ones under src/ or generated/.
    if ! headers=$("$compiler" -std=c++20 "${flags[@]}" -I"$source_dir/src" -I"$generated_dir" \
                    -E -o /dev/null -H "$file" 2>&1); then
      echo "does not preprocess: ${file#"$source_dir"/}"
      echo "$headers" | grep -v '^\.' | head -20
      failed=1
      continue
    fi
    ours=$(echo "$headers" | sed -n 's/^\.\+ //p' |
           grep -E "^($source_dir/src|$generated_dir|src)/" | sort -u || true)
    for own in "$file" $ours; do
      if found=$(grep -nE "$posix_header" "$own"); then
        echo "${file#"$source_dir"/} reaches a POSIX header in ${own#"$source_dir"/}:"
        echo "$found"
        failed=1
      fi
    done
  done
done
[ "$failed" = 0 ] && echo "portable areas (${areas[*]}): no POSIX header"
exit "$failed"
