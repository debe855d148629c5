#!/bin/sh
# Lints every manual page in the given folder: groff must print no warning, mandoc's lint
# must find nothing when mandoc is installed, and no line of the source, requests included,
# may pass 80 bytes. Exits 77 (skipped) when groff is missing.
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
  long_lines=$(LC_ALL=C awk 'length > 80 { print FNR ": " length " bytes" }' "$page")
  if [ -n "$long_lines" ]; then
    fail_showing "lines longer than 80 bytes in $page" "$long_lines"
  fi
  if command -v mandoc >/dev/null 2>&1; then
    if ! warnings=$(mandoc -T lint "$page" 2>&1) || [ -n "$warnings" ]; then
      fail_showing "mandoc on $page" "$warnings"
    fi
  fi
done
finish "manual pages lint clean"
