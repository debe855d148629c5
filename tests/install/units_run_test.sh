#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs what systemd would run for each unit,
# read from the installed unit file: its Environment, UMask and StateDirectory, then
# ExecStartPre, ExecStart and ExecStop, with every path rooted in a temporary directory. The
# power records they leave must be one on line and then one off line.
# Arguments: the cmake program, the build folder.
set -u
cmake=$1
build=$2
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
start_work
install_build "$cmake" "$build"

# The values of one key of the unit file, one a line, in their order.
unit_values() {
  sed -n "s/^$2=//p" "$1"
}

# The text with the unit's specifiers and environment variables expanded as systemd does,
# and absolute paths outside the prefix moved under the root folder.
expand() {
  local text=$1 name
  text=${text//%h/$home}
  text=${text//%%/%}
  for name in "${!unit_env[@]}"; do
    text=${text//\$\{$name\}/${unit_env[$name]}}
    text=${text//\$$name/${unit_env[$name]}}
  done
  case $text in
    "$prefix"/* | "$root"/*) ;;
    /*) text=$root$text ;;
  esac
  echo "$text"
}

# Runs one Exec line of the unit the way systemd would, in the unit's environment only.
run_exec_line() {
  local line=$1 word words=() assignments=()
  [[ $line != [-@+!:]* ]] || { fail "$unit: prefix characters in \"$line\" are not handled here"; return 1; }
  for word in $line; do
    words+=("$(expand "$word")")
  done
  for name in "${!unit_env[@]}"; do
    assignments+=("$name=${unit_env[$name]}")
  done
  (umask "$unit_umask" && cd / &&
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" "${assignments[@]}" "${words[@]}")
}

reading=' *[0-9]+ [0-9]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{2} '

check_unit() {
  unit=$1
  local file=$prefix/$2 line
  [ -f "$file" ] || { fail "not installed: $2"; return; }
  root=$work/root-${unit%.service}
  home=$root/home/user
  mkdir -p "$home"

  declare -gA unit_env=()
  local assignment
  while IFS= read -r assignment; do
    assignment=${assignment#\"}
    assignment=${assignment%\"}
    unit_env[${assignment%%=*}]=$(expand "${assignment#*=}")
  done < <(unit_values "$file" Environment)
  [ -n "${unit_env[WEXO]-}" ] || { fail "$unit sets no WEXO"; return; }
  local log=${unit_env[WEXO]}/SYSUSAGE.UTG

  unit_umask=$(unit_values "$file" UMask)
  unit_umask=${unit_umask:-0022}
  local state state_mode
  state_mode=$(unit_values "$file" StateDirectoryMode)
  for state in $(unit_values "$file" StateDirectory); do
    mkdir -p -m "${state_mode:-0755}" "$root/var/lib/$state"
  done

  for line in $(unit_values "$file" ExecStart | cut -d' ' -f1) $(unit_values "$file" ExecStop | cut -d' ' -f1); do
    [ "$line" = "$prefix/bin/wexo" ] || fail "$unit runs $line, not the installed $prefix/bin/wexo"
  done

  while IFS= read -r line; do
    run_exec_line "$line" || fail "$unit: ExecStartPre=$line exited with $?"
  done < <(unit_values "$file" ExecStartPre)
  while IFS= read -r line; do
    run_exec_line "$line" || fail "$unit: ExecStart=$line exited with $?"
  done < <(unit_values "$file" ExecStart)
  if [ ! -f "$log" ]; then
    fail "$unit: ExecStart left no $log"
    return
  fi
  grep -Eqx "on  $reading" "$log" || fail "$unit: ExecStart left no on record: $(cat "$log")"
  while IFS= read -r line; do
    run_exec_line "$line" || fail "$unit: ExecStop=$line exited with $?"
  done < <(unit_values "$file" ExecStop)

  [ "$(wc -l <"$log")" -eq 2 ] || fail "$unit: $log does not hold two lines: $(cat "$log")"
  head -n 1 "$log" | grep -Eqx "on  $reading" || fail "$unit: first line is no on record: $(cat "$log")"
  tail -n 1 "$log" | grep -Eqx "off $reading" || fail "$unit: last line is no off record: $(cat "$log")"
  echo "$unit: $(tr '\n' '|' <"$log")"
}

# The system log is readable by every user, through the link in their WEXO directory.
check_unit wexo-power.service lib/systemd/system/wexo-power.service
[ "$(stat -c %a "$work/root-wexo-power/var/lib/wexo/SYSUSAGE.UTG" 2>/dev/null)" = 644 ] ||
  fail "the system log is not of mode 644"
# A user's log directory is made private when the unit makes it.
check_unit wexo-session.service lib/systemd/user/wexo-session.service
[ "$(stat -c %a "$work/root-wexo-session/home/user/.local/share/wexo" 2>/dev/null)" = 700 ] ||
  fail "the user unit made no log directory of mode 700"

finish "both units write an on record when they start and an off record when they stop"
