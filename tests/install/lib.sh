# shellcheck shell=sh
# Sourced by the install tests, sh and bash alike: a work folder removed on exit, failures
# printed and counted as they are found, and the build installed into a prefix there.

# Makes the work folder $work, removed when the test exits; no failure counted yet.
start_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  failures=0
}

# Prints a failure and counts it.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Prints a failure, then the output that shows it (the second argument), and counts it.
fail_showing() {
  fail "$1:"
  echo "$2"
}

# Installs the build folder (the second argument) with the cmake program (the first) into
# $prefix, $work/prefix; prints cmake's output and exits 1 when that fails.
install_build() {
  prefix=$work/prefix
  if ! "$1" --install "$2" --prefix "$prefix" >"$work/install.out" 2>&1; then
    cat "$work/install.out"
    echo "FAIL: cmake --install"
    exit 1
  fi
}

# Exits 1 when a check failed, else prints the message.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$1"
}
