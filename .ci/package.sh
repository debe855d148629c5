#!/usr/bin/env bash
# Builds the Debian package from a build folder (default build/default), checks it with
# lintian (any error or warning fails), installs it with dpkg, runs both programs from /usr/bin
# on a temporary log directory, checks the units, the completion and the enabling of the system
# unit, and removes and purges the package again. Needs root; installs dpkg-dev and file (for
# dpkg-shlibdeps) and lintian when missing. Where systemd runs, installing starts the system
# unit for real: its records stay in /var/lib/wexo, as they do after any purge.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "package: needs root or sudo" >&2; exit 1; }
  as_root=(sudo)
fi

missing=()
command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
command -v file >/dev/null || missing+=(file)
command -v lintian >/dev/null || missing+=(lintian)
command -v cpack >/dev/null || missing+=(cmake)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

[ -f "$build/CPackConfig.cmake" ] || { echo "package: $build is not a configured build folder" >&2; exit 1; }

# Never replace a wexo that this script did not install.
if dpkg -s wexo >/dev/null 2>&1; then
  echo "package: the package wexo is installed already; remove it first (dpkg -r wexo)" >&2
  exit 1
fi
for program in /usr/bin/wexo /usr/bin/wexa; do
  if [ -e "$program" ]; then
    echo "package: $program exists already; not overwriting it" >&2
    exit 1
  fi
done

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then
    "${as_root[@]}" dpkg -P wexo >/dev/null || echo "package: dpkg -P wexo failed" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$build"
(cd "$build" && cpack -G DEB -B "$work/package")
deb=$(find "$work/package" -maxdepth 1 -name 'wexo_*.deb' | head -n 1)
[ -n "$deb" ] || { echo "package: cpack made no .deb" >&2; exit 1; }
echo "+ dpkg-deb --info $deb"
dpkg-deb --info "$deb"

# Every tag is shown, informational ones too; an error or a warning fails (exit 2), and so
# does lintian itself failing (exit 1).
echo "+ lintian --display-info --pedantic --fail-on error,warning $(basename "$deb")"
status=0
lintian --display-info --pedantic --fail-on error,warning "$deb" >"$work/lintian.txt" \
  2>"$work/lintian.err" || status=$?
cat "$work/lintian.txt"
grep -v '^running with root privileges is not recommended' "$work/lintian.err" >&2 || true
if [ "$status" -ne 0 ] || grep -Eq '^[EW]: ' "$work/lintian.txt"; then
  echo "package: lintian found errors or warnings, or failed (exit $status)" >&2
  exit 1
fi

echo "+ dpkg -i $(basename "$deb")"
"${as_root[@]}" dpkg -i "$deb"
installed=1
dpkg -L wexo >"$work/files"
for file in /usr/share/man/man1/wexo.1.gz /usr/share/man/man1/wexa.1.gz \
    /usr/share/doc/wexo/copyright /usr/share/doc/wexo/changelog.gz \
    /usr/lib/systemd/system/wexo-power.service /usr/lib/systemd/system/wexo-sleep.service \
    /usr/lib/systemd/system/wexo-alive.service /usr/lib/systemd/system/wexo-alive.timer \
    /usr/lib/systemd/user/wexo-session.service \
    /usr/share/bash-completion/completions/wexo /usr/share/bash-completion/completions/wexa; do
  grep -qx "$file" "$work/files" || { echo "package: $file missing" >&2; exit 1; }
done
for unit in /usr/lib/systemd/system/wexo-power.service /usr/lib/systemd/user/wexo-session.service; do
  grep -qx 'ExecStart=/usr/bin/wexo -on' "$unit" ||
    { echo "package: $unit does not run /usr/bin/wexo -on" >&2; exit 1; }
done
grep -qx 'ExecStart=/usr/bin/wexo --alive' /usr/lib/systemd/system/wexo-alive.service ||
  { echo "package: wexo-alive.service does not run /usr/bin/wexo --alive" >&2; exit 1; }
# The package enables the power unit and with it the sleep unit, also where systemd does not
# run (a chroot, a container).
wants=/etc/systemd/system/multi-user.target.wants/wexo-power.service
sleep_wants=/etc/systemd/system/sleep.target.wants/wexo-sleep.service
for link in "$wants" "$sleep_wants"; do
  [ -L "$link" ] || { echo "package: $(basename "$link") not enabled ($link missing)" >&2; exit 1; }
done
if [ -d /run/systemd/system ]; then
  systemctl is-active --quiet wexo-power.service ||
    { echo "package: wexo-power.service not started" >&2; exit 1; }
fi

mkdir "$work/logs"
echo "+ WEXO=$work/logs /usr/bin/wexo -t true"
WEXO=$work/logs /usr/bin/wexo -t true
echo "+ cat $work/logs/WEXO.UTG"
cat "$work/logs/WEXO.UTG"
grep -Eq ' \{\[true\]\} \{\[\]\} \{\[exit=0 [^]]*\]\}$' "$work/logs/WEXO.UTG" ||
  { echo "package: no run record of true" >&2; exit 1; }

echo "+ WEXO=$work/logs /usr/bin/wexa /OP"
status=0
WEXO=$work/logs /usr/bin/wexa /OP >"$work/report.txt" || status=$?
cat "$work/report.txt"
[ "$status" -eq 0 ] || { echo "package: wexa /OP exited with $status" >&2; exit 1; }
grep -q '^	true twas executed 1 time for ' "$work/report.txt" ||
  { echo "package: wexa /OP did not report the run of true" >&2; exit 1; }

echo "+ dpkg -r wexo"
"${as_root[@]}" dpkg -r wexo
for program in /usr/bin/wexo /usr/bin/wexa /usr/lib/systemd/system/wexo-power.service \
    /usr/lib/systemd/system/wexo-sleep.service /usr/lib/systemd/system/wexo-alive.timer; do
  [ ! -e "$program" ] || { echo "package: $program left behind by dpkg -r" >&2; exit 1; }
done
echo "+ dpkg -P wexo"
"${as_root[@]}" dpkg -P wexo
installed=0
for link in "$wants" "$sleep_wants" /etc/systemd/system/wexo-power.service \
    /etc/systemd/system/wexo-sleep.service; do
  [ ! -L "$link" ] || { echo "package: $link left behind by dpkg -P" >&2; exit 1; }
done
echo "package: built, checked, installed, ran, removed and purged $(basename "$deb")"
