#!/usr/bin/env bash
# Builds the Debian package from a build folder (default build/default), installs it with
# dpkg, runs both programs from /usr/bin on a temporary log directory, and removes the
# package again. Needs root; installs dpkg-dev and file (for dpkg-shlibdeps) when missing.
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
    "${as_root[@]}" dpkg -r wexo >/dev/null || echo "package: dpkg -r wexo failed" >&2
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

echo "+ dpkg -i $(basename "$deb")"
"${as_root[@]}" dpkg -i "$deb"
installed=1
dpkg -L wexo | grep -qx /usr/share/man/man1/wexo.1 || { echo "package: wexo.1 missing" >&2; exit 1; }
dpkg -L wexo | grep -qx /usr/share/man/man1/wexa.1 || { echo "package: wexa.1 missing" >&2; exit 1; }

mkdir "$work/logs"
echo "+ WEXO=$work/logs /usr/bin/wexo -t true"
WEXO=$work/logs /usr/bin/wexo -t true
echo "+ cat $work/logs/WEXO.UTG"
cat "$work/logs/WEXO.UTG"
grep -q ' {\[true\]} {\[\]}$' "$work/logs/WEXO.UTG" || { echo "package: no run record of true" >&2; exit 1; }

echo "+ WEXO=$work/logs /usr/bin/wexa /OP"
status=0
WEXO=$work/logs /usr/bin/wexa /OP >"$work/report.txt" || status=$?
cat "$work/report.txt"
[ "$status" -eq 0 ] || { echo "package: wexa /OP exited with $status" >&2; exit 1; }
grep -q '^	true twas executed 1 time for ' "$work/report.txt" ||
  { echo "package: wexa /OP did not report the run of true" >&2; exit 1; }

echo "+ dpkg -r wexo"
"${as_root[@]}" dpkg -r wexo
installed=0
for program in /usr/bin/wexo /usr/bin/wexa; do
  [ ! -e "$program" ] || { echo "package: $program left behind by dpkg -r" >&2; exit 1; }
done
echo "package: built, installed, ran and removed $(basename "$deb")"
