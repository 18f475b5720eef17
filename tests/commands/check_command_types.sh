#!/usr/bin/env bash
# The page's argument types (ui/src/shell/commandArgs.ts) are the ones the command table
# declares: the file must be what tools/command_types prints from the table now.
# Usage: check_command_types.sh COMMAND_TYPES_PROGRAM SOURCE_DIR
set -euo pipefail
if ! diff -u "$2/ui/src/shell/commandArgs.ts" <("$1"); then
  echo "ui/src/shell/commandArgs.ts differs from the command table: run" \
       "build/command_types > ui/src/shell/commandArgs.ts"
  exit 1
fi
echo "ui/src/shell/commandArgs.ts matches the command table"
