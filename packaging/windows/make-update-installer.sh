#!/usr/bin/env bash
# The publisher's Windows update: signs the installer scripts/build-windows.sh made with
# minisign (SETUP.exe.minisig beside it) and prints the manifest's platform entry for it, the
# Windows counterpart of packaging/make-update-package.sh. Upload both files to BASE_ADDRESS.
# Usage: packaging/windows/make-update-installer.sh SETUP_EXE SECRET_KEY BASE_ADDRESS
#   e.g. packaging/windows/make-update-installer.sh build-windows/Ondalume-0.2.9-setup.exe \
#          ~/.minisign/ondalume.key https://ondalume.com.br/downloads/ondalume
set -euo pipefail
setup=$1
key=$2
base=${3%/}
minisign -S -s "$key" -m "$setup" -x "$setup.minisig" >&2
echo "\"windows-x86_64\": {\"url\": \"$base/$(basename "$setup")\", \"signature\": \"$(base64 -w0 "$setup.minisig")\"}"
