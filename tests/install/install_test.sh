#!/bin/sh
# Installs the build into a temporary prefix, checks what is there, and runs both installed
# programs from there.
# Arguments: the cmake program, the build folder, the source folder.
set -u
cmake=$1
build=$2
source=$3
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
start_work
install_build "$cmake" "$build"

for file in bin/wexo bin/wexa share/doc/wexo/README.md share/doc/wexo/LICENSE \
    share/doc/wexo/copyright lib/systemd/system/wexo-power.service \
    lib/systemd/user/wexo-session.service share/zsh/vendor-completions/_wexo \
    share/zsh/vendor-completions/_wexa; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
# Manual pages and the changelog go compressed; each holds its source whole.
for pair in man/wexo.1:share/man/man1/wexo.1.gz man/wexa.1:share/man/man1/wexa.1.gz \
    packaging/debian/changelog:share/doc/wexo/changelog.gz; do
  if ! gzip -dc "$prefix/${pair#*:}" 2>/dev/null | cmp -s - "$source/${pair%%:*}"; then
    fail "${pair#*:} is not ${pair%%:*} compressed"
  fi
done
# bash-completion loads the completion of a command from a file named after it.
for program in wexo wexa; do
  cmp -s "$prefix/share/bash-completion/completions/$program" "$source/completion/$program.bash" ||
    fail "share/bash-completion/completions/$program is not completion/$program.bash"
done
for program in wexo wexa; do
  [ -x "$prefix/bin/$program" ] || fail "not executable: bin/$program"
done

# wexo -t true: nothing on the console, exit 0, one run record of true with no arguments.
mkdir "$work/logs"
out=$(cd "$work" && WEXO=$work/logs "$prefix/bin/wexo" -t true 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "wexo -t true exited with $status"
[ -z "$out" ] || fail "wexo -t true printed: $out"
reading=' *[0-9]+ [0-9]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{2} '
facts=' \{\[exit=0 user=[0-9]+\.[0-9]{2} sys=[0-9]+\.[0-9]{2} rss=[0-9]+\]\}'
record="^$reading$reading"'\| -?[0-9]+\.[0-9]{2} \{\[true\]\} \{\[\]\}'"$facts\$"
if [ -f "$work/logs/WEXO.UTG" ]; then
  [ "$(wc -l <"$work/logs/WEXO.UTG")" -eq 1 ] || fail "WEXO.UTG does not hold one line"
  grep -Eq "$record" "$work/logs/WEXO.UTG" || fail "unexpected record: $(cat "$work/logs/WEXO.UTG")"
else
  fail "wexo -t true wrote no WEXO.UTG"
fi

# wexa with no argument: the banner on stderr, the usage text on stdout, exit 1.
WEXO=$work/logs "$prefix/bin/wexa" >"$work/wexa.out" 2>"$work/wexa.err" </dev/null
status=$?
[ "$status" -eq 1 ] || fail "wexa exited with $status, not 1"
[ "$(head -n 1 "$work/wexa.out")" = "Usage:" ] || fail "wexa printed no usage text: $(cat "$work/wexa.out")"
[ "$(head -n 1 "$work/wexa.err")" = "Tavrin's Program Log Reporter" ] ||
  fail "wexa printed no banner: $(cat "$work/wexa.err")"

finish "installed into $prefix and ran wexo and wexa"
