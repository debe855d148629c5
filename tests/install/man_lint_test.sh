#!/bin/sh
# Lints every manual page in the given folder: groff must print no warning, and mandoc's lint
# must find nothing when mandoc is installed. Exits 77 (skipped) when groff is missing.
set -u
folder=$1
command -v groff >/dev/null 2>&1 || { echo "groff not installed"; exit 77; }
failures=0
for page in "$folder"/*.1; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "FAIL: groff on $page:"
    echo "$warnings"
    failures=$((failures + 1))
  fi
  if command -v mandoc >/dev/null 2>&1; then
    if ! warnings=$(mandoc -T lint "$page" 2>&1) || [ -n "$warnings" ]; then
      echo "FAIL: mandoc on $page:"
      echo "$warnings"
      failures=$((failures + 1))
    fi
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "manual pages lint clean"
