#!/bin/sh
# Logs written by either build are read alike by both reporters: each logger writes a master
# log and a system log, then the POSIX and the Windows reporter must print the same reports
# from each of them (the Windows one ends its lines in CR LF on standard output).
# Arguments: the POSIX build folder, the Windows wexo.exe, wexa.exe and child probe, wine.
set -eu
posix_build=$1 win_wexo=$2 win_wexa=$3 win_probe=$4 wine=$5
posix_wexo=$posix_build/logger/wexo
posix_wexa=$posix_build/reporter/wexa
if [ ! -x "$posix_wexo" ] || [ ! -x "$posix_wexa" ]; then
  echo "no POSIX wexo and wexa in $posix_build: build the default preset first" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/posix" "$work/windows" "$work/bin"
cp "$win_probe" "$work/bin/tool.exe"

# The Windows form of a path under wine, which shows the POSIX root as drive Z:.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

WEXO=$work/posix "$posix_wexo" -on
WEXO=$work/posix "$posix_wexo" -t sh -c 'sleep 0.05'
WEXO=$work/posix "$posix_wexo" -t true a.txt "b c"
WEXO=$work/posix "$posix_wexo" -off

win_logs=$(windows_path "$work/windows")
(
  cd "$work/bin"
  WEXO=$win_logs "$wine" "$win_wexo" -on
  WEXO=$win_logs "$wine" "$win_wexo" -t tool a.txt "b c" >/dev/null
  WEXO=$win_logs "$wine" "$win_wexo" -t tool >/dev/null
  WEXO=$win_logs "$wine" "$win_wexo" -off
)

for log in WEXO.UTG SYSUSAGE.UTG; do
  [ "$(grep -c "$(printf '\r')\$" "$work/windows/$log")" -eq "$(wc -l <"$work/windows/$log")" ] ||
    fail "windows/$log has a line that does not end in CR LF"
  ! grep -q "$(printf '\r')" "$work/posix/$log" || fail "posix/$log holds a CR"
done

for writer in posix windows; do
  WEXO=$work/$writer "$posix_wexa" /OT /DT /OP /DP /SY >"$work/$writer.posix-report" 2>/dev/null ||
    fail "the POSIX reporter ended with $? on the $writer logs"
  WEXO=$(windows_path "$work/$writer") "$wine" "$win_wexa" /OT /DT /OP /DP /SY \
    >"$work/$writer.windows-report" 2>/dev/null ||
    fail "the Windows reporter ended with $? on the $writer logs"
  tr -d '\r' <"$work/$writer.windows-report" >"$work/$writer.windows-report.lf"
  # Windows quotes an argument with a blank in the argument string, POSIX does not.
  task='a.txt b c'
  [ "$writer" = posix ] || task='a.txt "b c"'
  grep -qF "$task" "$work/$writer.posix-report" || fail "no task '$task' in the report"
  cmp -s "$work/$writer.posix-report" "$work/$writer.windows-report.lf" || {
    diff "$work/$writer.posix-report" "$work/$writer.windows-report.lf" >&2 || true
    fail "the two reporters differ on the $writer logs"
  }
  echo "both reporters agree on the logs written by the $writer logger"
done
