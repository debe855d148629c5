#!/bin/sh
# Installs the build into a temporary prefix and checks the installed units with
# `systemd-analyze verify`: the system units as the system manager reads them, the user unit as
# a user's manager does. Any complaint fails, also those verify prints without failing (an
# unknown key). Then rates each service with `systemd-analyze security --offline=yes`: at most
# 1.0 for a system service, at most 2.0 for the user's. Exits 77 (skipped) when
# systemd-analyze is missing or cannot verify here.
# Arguments: the cmake program, the build folder.
set -u
cmake=$1
build=$2
command -v systemd-analyze >/dev/null 2>&1 || { echo "systemd-analyze not installed (Debian package systemd)"; exit 77; }
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
start_work

# A user manager needs a runtime folder; a private one keeps the tester's own out of it.
mkdir -m 700 "$work/runtime" "$work/home"
verify() {
  mode=$1
  shift
  if [ "$mode" = --user ]; then
    HOME=$work/home XDG_RUNTIME_DIR=$work/runtime systemd-analyze --user verify --man=no "$@" 2>&1
  else
    systemd-analyze verify --man=no "$@" 2>&1
  fi
}

# The overall exposure that `systemd-analyze security` gives a service, as "0.5".
exposure() {
  if [ "$1" = --user ]; then
    HOME=$work/home XDG_RUNTIME_DIR=$work/runtime systemd-analyze --user security --offline=yes "$2" 2>&1
  else
    systemd-analyze security --offline=yes "$2" 2>&1
  fi | sed -n 's/^.*Overall exposure level for [^:]*: \([0-9][0-9]*\.[0-9]\).*$/\1/p'
}

# A unit that verify must pass tells whether it can run here at all (it needs no running
# systemd, but may be kept from starting its manager).
printf '[Unit]\nDescription=probe\n[Service]\nType=oneshot\nExecStart=/bin/true\n' >"$work/probe.service"
for mode in --system --user; do
  if ! out=$(verify $mode "$work/probe.service") || [ -n "$out" ]; then
    echo "systemd-analyze $mode verify cannot run here: $out"
    exit 77
  fi
done

install_build "$cmake" "$build"

system=lib/systemd/system
user=lib/systemd/user
for unit in $system/wexo-power.service $system/wexo-sleep.service $system/wexo-alive.service \
    $system/wexo-alive.timer $user/wexo-session.service; do
  [ -f "$prefix/$unit" ] || fail "not installed: $unit"
done
# The system units refer to each other, so they are verified together.
set -- "$prefix/$system/wexo-power.service" "$prefix/$system/wexo-sleep.service" \
  "$prefix/$system/wexo-alive.service" "$prefix/$system/wexo-alive.timer"
if ! out=$(verify --system "$@") || [ -n "$out" ]; then
  fail_showing "systemd-analyze verify of the system units" "$out"
fi
if ! out=$(verify --user "$prefix/$user/wexo-session.service") || [ -n "$out" ]; then
  fail_showing "systemd-analyze --user verify $user/wexo-session.service" "$out"
fi

for rated in --system:$system/wexo-power.service:1.0 --system:$system/wexo-sleep.service:1.0 \
    --system:$system/wexo-alive.service:1.0 --user:$user/wexo-session.service:2.0; do
  mode=${rated%%:*}
  rest=${rated#*:}
  unit=${rest%:*}
  most=${rest##*:}
  level=$(exposure "$mode" "$prefix/$unit")
  if [ -z "$level" ]; then
    fail_showing "systemd-analyze $mode security gave no exposure for $unit" \
      "$(systemd-analyze security --offline=yes "$prefix/$unit" 2>&1 | tail -n 5)"
  elif [ "$(echo "$level $most" | awk '{ print ($1 <= $2) }')" != 1 ]; then
    fail "$unit: exposure $level, more than $most"
  else
    echo "$unit: exposure $level (at most $most)"
  fi
done

finish "systemd-analyze verify passes every unit, and each service is rated within its bound"
