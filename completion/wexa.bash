# bash completion for wexa: the classic reports, the long options and their values.

_wexa() {
  local cur=${COMP_WORDS[COMP_CWORD]-} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}

  # With "=" among the word breaks (bash's default), "--since=to" comes as the three words
  # "--since" "=" "to"; without, as one word, and the replies then carry the option too.
  local option= value= before=
  if [[ $cur == = ]]; then
    option=$prev
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    option=${COMP_WORDS[COMP_CWORD - 2]}
    value=$cur
  elif [[ $cur == --*=* ]]; then
    option=${cur%%=*}
    value=${cur#*=}
    before=$option=
  elif [[ $prev == --since || $prev == --until || $prev == --format || $prev == --sort ||
    $prev == --top ]]; then
    # The value as the next word: --since today.
    option=$prev
    value=$cur
  fi

  local values=
  case $option in
    --since | --until) values='today yesterday 7d' ;;
    --format) values='text csv json html' ;;
    --sort) values='name time runs' ;;
  esac
  if [[ -n $option ]]; then
    COMPREPLY=()
    [[ -n $values ]] || return 0
    local reply
    while IFS= read -r reply; do
      COMPREPLY+=("$before$reply")
    done < <(compgen -W "$values" -- "$value")
    return 0
  fi

  # The classic options in the letter case typed so far: /O offers /OP and /OT, -o -op -ot.
  local classic='/OT /DT /OP /DP /SY -OT -DT -OP -DP -SY'
  local words="$classic --since= --until= --format= --sort= --top= --records --check --skip-invalid"
  if [[ $cur == [-/][[:lower:]]* ]]; then
    words=${classic,,}
  fi
  ((COMP_CWORD == 1)) && words+=' --help --version'
  COMPREPLY=($(compgen -W "$words" -- "$cur"))
  # Options that take their value after "=" get no blank behind them.
  local reply all_take_values=${#COMPREPLY[@]}
  for reply in "${COMPREPLY[@]}"; do
    [[ $reply == *= ]] || all_take_values=
  done
  if [[ -n $all_take_values ]]; then
    compopt -o nospace 2>/dev/null
  fi
  return 0
}
complete -F _wexa wexa
