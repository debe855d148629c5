#!/usr/bin/env bash
# Loads the bash completion of wexo and wexa into this non-interactive bash, sets COMP_WORDS,
# COMP_CWORD, COMP_LINE and COMP_POINT as readline would for a command line, calls the
# completion function and compares the candidates it offers.
# Arguments: the completion folder, and "plain" (bash alone, the fallbacks) or
# "bash-completion" (with Debian's bash-completion loaded; exits 77, skipped, without it).
set -u
folder=$1
mode=$2
library=/usr/share/bash-completion/bash_completion
if [ "$mode" = bash-completion ]; then
  [ -f "$library" ] || { echo "bash-completion not installed ($library missing)"; exit 77; }
  # shellcheck disable=SC1090
  . "$library"
fi
# shellcheck disable=SC1091
. "$folder/wexa.bash"
# shellcheck disable=SC1091
. "$folder/wexo.bash"

# Outside a real completion compopt refuses to work; this one notes what was asked.
compopt() { options+=" $*"; }

# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
start_work
cd "$work" || exit 1
touch notes.txt

# The candidates for the words (separated by "|"; the last is the one completed), sorted and
# joined by blanks.
candidates() {
  local IFS='|'
  COMP_WORDS=($1)
  [[ $1 == *'|' ]] && COMP_WORDS+=('')
  IFS=' '
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  # The line as typed: "--since=y" gave the words "--since" "=" "y".
  COMP_LINE=${COMP_WORDS[*]}
  COMP_LINE=${COMP_LINE// = /=}
  [[ $COMP_LINE == *' =' ]] && COMP_LINE=${COMP_LINE% =}=
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  options=
  local registration function
  registration=$(complete -p "${COMP_WORDS[0]}") || return
  function=${registration#*-F }
  function=${function%% *}
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" \
    2>"$work/stderr"
  [ -s "$work/stderr" ] && echo "stderr: $(cat "$work/stderr")"
  printf '%s\n' "${COMPREPLY[@]}" | sort -u | tr '\n' ' ' | sed 's/ $//'
}

# Fails unless the candidates are exactly the expected ones.
expect() {
  local got
  got=$(candidates "$1")
  [ "$got" = "$2" ] || fail "${1//|/ }: got \"$got\", expected \"$2\""
}

# Fails unless the candidates include the expected one.
expect_among() {
  local got
  got=$(candidates "$1")
  [[ " $got " == *" $2 "* ]] || fail "${1//|/ }: \"$2\" not among \"$got\""
}

all_wexa='--check --format= --help --records --since= --skip-invalid --sort= --top= --until= --version -DP -DT -OP -OT -SY'
expect 'wexa|/O' '/OP /OT'
expect 'wexa|/' '/DP /DT /OP /OT /SY'
expect 'wexa|-o' '-op -ot'
expect 'wexa|/s' '/sy'
expect 'wexa|-' "$all_wexa"
expect 'wexa|--s' '--since= --skip-invalid --sort='
expect 'wexa|--so' '--sort='
expect 'wexa|--h' '--help'
expect 'wexa|/OP|--h' ''
expect 'wexa|/OP|--' '--check --format= --records --since= --skip-invalid --sort= --top= --until='
expect 'wexa|--since|=' '7d today yesterday'
expect 'wexa|--until|=|y' 'yesterday'
expect 'wexa|/DT|--since|=|t' 'today'
expect 'wexa|--format|=' 'csv html json text'
expect 'wexa|--format|=|j' 'json'
expect 'wexa|--sort|=' 'name runs time'
expect 'wexa|/OT|--sort|t' 'time'
expect 'wexa|--sort=r' '--sort=runs'
expect 'wexa|--top|=' ''
expect 'wexa|/OT|--top|' ''
expect 'wexa|--since=y' '--since=yesterday'
expect 'wexa|--since|' '7d today yesterday'
expect 'wexa|/OP|--format|c' 'csv'
expect 'wexa|--records|=' ''

# A long option that wants its value gets no blank after it.
candidates 'wexa|--si' >/dev/null
[[ $options == *'-o nospace'* ]] || fail "wexa --si: no nospace for --since="

expect 'wexo|-' '--alive --help --version -off -on -t'
expect 'wexo|-o' '-off -on'
expect 'wexo|--' '--alive --help --version'
expect 'wexo|-on|' ''
expect 'wexo|-OFF|x' ''
expect 'wexo|--help|' ''
expect_among 'wexo|ech' echo
expect_among 'wexo|-t|ech' echo
expect_among 'wexo|-T|ech' echo
expect 'wexo|cat|no' 'notes.txt'
expect 'wexo|-t|cat|no' 'notes.txt'
# A first word that begins with "/": the terse switch, a path, or nothing that runs.
expect_among 'wexo|/t|ech' echo
expect 'wexo|/usr/bin/env|cat|no' 'notes.txt'
expect 'wexo|/q|x' ''
expect 'wexo|/|x' ''

if [ "$mode" = bash-completion ]; then
  # The command's own completion takes over after the command.
  expect 'wexo|wexa|/D' '/DP /DT'
  expect 'wexo|-t|wexa|--f' '--format='
  expect 'wexo|-t|wexa|--format|=|c' 'csv'
fi

finish "bash completion of wexo and wexa offers what it should ($mode)"
