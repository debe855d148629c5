#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs what systemd would run for the units,
# read from the installed unit files, through a stand-in `systemctl` that starts and stops
# units and targets: a unit's Environment, UMask and StateDirectory, then ExecStartPre,
# ExecStart or ExecStop, with every path rooted in a temporary directory; starting a unit
# starts what it Wants, a timer elapsing once starts its service, stopping a unit stops the
# timers bound to it first, and starting or stopping a target does so for the units wanted
# by it. The power records left must be the ones a boot, a sleep, a crash and a shutdown give.
# Arguments: the cmake program, the build folder.
set -u
cmake=$1
build=$2
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
start_work
install_build "$cmake" "$build"

# The values of one key of a unit file, one a line, in their order.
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

# Reads a unit's environment, umask and state directories (which it makes), as systemd does
# before it runs any command of the unit.
load_unit() {
  local file=$1 assignment state state_mode
  declare -gA unit_env=()
  while IFS= read -r assignment; do
    assignment=${assignment#\"}
    assignment=${assignment%\"}
    unit_env[${assignment%%=*}]=$(expand "${assignment#*=}")
  done < <(unit_values "$file" Environment)
  unit_umask=$(unit_values "$file" UMask)
  unit_umask=${unit_umask:-0022}
  state_mode=$(unit_values "$file" StateDirectoryMode)
  for state in $(unit_values "$file" StateDirectory); do
    mkdir -p -m "${state_mode:-0755}" "$root/var/lib/$state"
  done
}

# Runs one Exec line of the unit the way systemd would, in the unit's environment only. A
# '+' in front runs it outside the sandbox, which this stand-in does not build anyway.
run_exec_line() {
  local line=${1#+} word words=() assignments=() name
  [[ $line != [-@+!:]* ]] || { fail "$unit: prefix characters in \"$1\" are not handled here"; return 1; }
  for word in $line; do
    words+=("$(expand "$word")")
  done
  for name in "${!unit_env[@]}"; do
    assignments+=("$name=${unit_env[$name]}")
  done
  (umask "$unit_umask" && cd / &&
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" "${assignments[@]}" "${words[@]}")
}

# Runs every line of the Exec keys given, in order, of the unit file.
run_keys() {
  local file=$1 key line
  shift
  for key in "$@"; do
    while IFS= read -r line; do
      run_exec_line "$line" || fail "$unit: $key=$line exited with $?"
    done < <(unit_values "$file" "$key")
  done
}

# The installed units that name `unit` under a key, as "WantedBy=sleep.target" names.
units_naming() {
  local key=$1 name=$2 file
  for file in "$unit_dir"/*; do
    unit_values "$file" "$key" | tr ' ' '\n' | grep -qx "$name" && basename "$file"
  done
}

# The stand-in: systemctl start|stop UNIT, for the units of $unit_dir.
systemctl() {
  local action=$1 name=$2 file=$unit_dir/$2 wanted bound
  case $name in
    *.target)
      for wanted in $(units_naming WantedBy "$name"); do systemctl "$action" "$wanted"; done
      return
      ;;
  esac
  [ -f "$file" ] || { fail "systemctl $action $name: no such unit"; return; }
  unit=$name
  load_unit "$file"
  case $action:$name in
    start:*.timer)
      # OnActiveSec=0: the timer elapses when it starts.
      [ "$(unit_values "$file" OnActiveSec)" = 0 ] || fail "$name does not elapse at its start"
      systemctl start "${name%.timer}.service"
      ;;
    stop:*.timer) ;;
    start:*)
      run_keys "$file" ExecStartPre ExecStart
      for wanted in $(unit_values "$file" Wants); do systemctl start "$wanted"; done
      ;;
    stop:*)
      for bound in $(units_naming BindsTo "$name"); do systemctl stop "$bound"; done
      unit=$name
      load_unit "$file"
      run_keys "$file" ExecStop
      ;;
  esac
}

reading=' *[0-9]+ [0-9]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{2} '

# Checks that the log holds the power records given ("on off on"), in that order, and
# nothing else.
expect_records() {
  local log=$1 kinds=$2 what=$3 found
  if [ ! -f "$log" ]; then
    fail "$what: no $log"
    return
  fi
  found=$(sed -E "s/^on  $reading\$/on/; t; s/^off $reading\$/off/; t; s/.*/(not a power record)/" "$log" |
    tr '\n' ' ')
  if [ "$found" != "$kinds " ]; then
    fail_showing "$what: $log does not hold the records $kinds" "$(cat "$log")"
  else
    echo "$what: $(tr '\n' '|' <"$log")"
  fi
}

# The system units, with the executables they run.
unit_dir=$prefix/lib/systemd/system
root=$work/root-system
home=$root/home/user
mkdir -p "$home"
for file in "$unit_dir"/*.service; do
  for line in $(unit_values "$file" ExecStart | cut -d' ' -f1) $(unit_values "$file" ExecStop | cut -d' ' -f1); do
    [ "$line" = "$prefix/bin/wexo" ] || fail "$(basename "$file") runs $line, not the installed $prefix/bin/wexo"
  done
done
[ "$(unit_values "$unit_dir/wexo-power.service" Also)" = wexo-sleep.service ] ||
  fail "wexo-power.service does not enable wexo-sleep.service with it"

# A boot, the alive timer, a sleep and a wake, then a shutdown.
log=$root/var/lib/wexo/SYSUSAGE.UTG
state=$root/var/lib/wexo/SYSUSAGE.ALV
systemctl start multi-user.target
expect_records "$log" "on" "boot"
grep -Eqx "$reading" "$state" || fail "the alive timer left no reading in $state"
systemctl start sleep.target
expect_records "$log" "on off" "sleep"
asleep=$(cat "$state")
sleep 0.05
systemctl stop sleep.target
expect_records "$log" "on off on" "wake"
# Waking writes the time for the crash records at once, not only the timer some time later.
[ "$(cat "$state")" != "$asleep" ] || fail "waking left the state file as it was: $asleep"
systemctl start wexo-alive.service
systemctl stop multi-user.target
expect_records "$log" "on off on off" "shutdown"
# The system log is readable by every user, through the link in their WEXO directory.
[ "$(stat -c %a "$log" 2>/dev/null)" = 644 ] || fail "the system log is not of mode 644"

# A boot and a crash: the next boot first ends the on at the state file's reading.
sleep 0.05
systemctl start wexo-power.service
systemctl start wexo-alive.service
alive=$(cat "$state")
sleep 0.05
systemctl start wexo-power.service
expect_records "$log" "on off on off on off on" "crash"
[ "$(tail -n 2 "$log" | head -n 1)" = "off $alive" ] ||
  fail_showing "the off after the crash is not at the state file's reading $alive" "$(cat "$log")"

# A user's log directory is made private when the unit makes it.
unit_dir=$prefix/lib/systemd/user
root=$work/root-user
home=$root/home/user
mkdir -p "$home"
systemctl start default.target
systemctl stop default.target
expect_records "$home/.local/share/wexo/SYSUSAGE.UTG" "on off" "user session"
[ "$(stat -c %a "$home/.local/share/wexo" 2>/dev/null)" = 700 ] ||
  fail "the user unit made no log directory of mode 700"

finish "the units record boot, sleep, wake, crash and shutdown, and the user's sessions"
