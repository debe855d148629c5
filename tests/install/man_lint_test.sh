#!/bin/sh
# Lints every manual page in the given folder: groff must print no warning, and mandoc's lint
# must find nothing when mandoc is installed. Exits 77 (skipped) when groff is missing.
set -u
folder=$1
command -v groff >/dev/null 2>&1 || { echo "groff not installed"; exit 77; }
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
failures=0
for page in "$folder"/*.1; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    fail_showing "groff on $page" "$warnings"
  fi
  if command -v mandoc >/dev/null 2>&1; then
    if ! warnings=$(mandoc -T lint "$page" 2>&1) || [ -n "$warnings" ]; then
      fail_showing "mandoc on $page" "$warnings"
    fi
  fi
done
finish "manual pages lint clean"
