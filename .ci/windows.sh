#!/usr/bin/env bash
# Builds wexo.exe, wexa.exe and the tests with MinGW-w64 and runs the tests under wine, in a
# wine prefix of their own that is removed afterwards. The test of logs read across hosts
# also needs the POSIX programs of the default preset, which are built first.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || [ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(libgtest-dev)
command -v g++ >/dev/null || missing+=(g++)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Debian's wine64 keeps its launcher and server outside PATH.
export PATH=$PATH:/usr/lib/wine
wine=$(command -v wine || command -v wine64)
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/wexo-wine.XXXXXX")
export WINEPREFIX
finish() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap finish EXIT

# The server and the prefix come up before ctest, with their output away from it: otherwise
# ctest waits for wine's background processes, which keep its pipes open.
wineserver -p </dev/null >/dev/null 2>&1
"$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1

cmake --preset default >/dev/null
cmake --build --preset default --target wexo wexa
cmake --preset windows
cmake --build --preset windows
ctest --preset windows --timeout 300
