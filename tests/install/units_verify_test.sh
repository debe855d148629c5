#!/bin/sh
# Installs the build into a temporary prefix and checks both installed units with
# `systemd-analyze verify`: the system unit as the system manager reads it, the user unit as a
# user's manager does. Any complaint fails, also those verify prints without failing (an
# unknown key). Exits 77 (skipped) when systemd-analyze is missing or cannot verify here.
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
  if [ "$1" = --user ]; then
    HOME=$work/home XDG_RUNTIME_DIR=$work/runtime systemd-analyze --user verify --man=no "$2" 2>&1
  else
    systemd-analyze verify --man=no "$2" 2>&1
  fi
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

for unit in --system:lib/systemd/system/wexo-power.service --user:lib/systemd/user/wexo-session.service; do
  mode=${unit%%:*}
  file=$prefix/${unit#*:}
  if [ ! -f "$file" ]; then
    fail "not installed: ${unit#*:}"
  elif ! out=$(verify "$mode" "$file") || [ -n "$out" ]; then
    fail_showing "systemd-analyze $mode verify ${unit#*:}" "$out"
  fi
done

finish "systemd-analyze verify passes both units"
