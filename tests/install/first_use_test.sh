#!/bin/bash
# Runs the README's first-use lines ("Ten lines to get going") one by one in a fresh home, with
# the built programs on PATH, as a new user would: once on a system without a system log
# (no systemd, or no power record yet) and once where the system unit has written its first
# record. Every line must end with exit code 0. The system log's folder is moved into the
# work folder; nothing outside it is touched.
set -u
build=$(cd "$1" && pwd)
source=$2
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
start_work

# The lines of the first code block after the heading.
lines=$(awk '/^## Ten lines to get going/ {found = 1; next}
             found && /^```/ {if (inside) exit; inside = 1; next}
             inside {print}' "$source/README.md")
[ "$(printf '%s\n' "$lines" | wc -l)" -eq 10 ] || fail_showing "ten lines in README" "$lines"

mkdir -p "$work/bin"
ln -s "$build/logger/wexo" "$work/bin/wexo"
ln -s "$build/reporter/wexa" "$work/bin/wexa"

# Runs the lines one after another in a fresh home, each in a shell of its own that has the
# exports of the lines before it; the second argument is what the system log holds, or "none".
try_lines() {
  local name=$1 system_log=$2 home=$work/$1/home state=$work/$1/state
  mkdir -p "$home" "$state"
  [ "$system_log" = none ] || printf '%s' "$system_log" >"$state/SYSUSAGE.UTG"
  local line output code
  while IFS= read -r line; do
    line=${line//\/var\/lib\/wexo/$state}
    output=$(cd "$home" && env -u WEXO HOME="$home" PATH="$work/bin:$PATH" \
      bash -c "$(cat "$work/$name/done" 2>/dev/null) $line" </dev/null 2>&1)
    code=$?
    [ "$code" -eq 0 ] || fail_showing "$name: exit $code from: $line" "$output"
    case $line in export*) printf '%s;' "${line%%#*}" >>"$work/$name/done" ;; esac
  done <<<"$lines"
  grep -q '{\[sleep\]} {\[2\]}' "$home/.local/share/wexo/WEXO.UTG" ||
    fail "$name: no run record of sleep 2 in the master log"
}

try_lines without_system_log none
try_lines with_system_log "on  126 12 24 08:00:00.00
"
finish "the first-use lines run to exit code 0"
