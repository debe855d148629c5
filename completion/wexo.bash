# bash completion for wexo: its switches as the first word, then the command it runs and
# that command's own completion.

_wexo() {
  local cur=${COMP_WORDS[COMP_CWORD]-}
  local first=${COMP_WORDS[1]-}

  if ((COMP_CWORD == 1)) && [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-t -on -off --alive --help --version' -- "$cur"))
    return 0
  fi

  # Where the command starts: after a terse switch (-t, -T, -terse, /t) the second word, after
  # any other switch nothing more is read, else the first word. A first word that begins with
  # "/" is a path when it holds another "/" or names a file, as wexo reads it.
  local start=1
  if ((COMP_CWORD > 1)); then
    case ${first,,} in
      -t*) start=2 ;;
      -* | /) COMPREPLY=() && return 0 ;;
      /*/*) ;;
      /t*) [[ -e $first ]] || start=2 ;;
      /*) [[ -e $first ]] || { COMPREPLY=() && return 0; } ;;
    esac
  fi

  if declare -F _command_offset >/dev/null; then
    _command_offset "$start"
  elif ((COMP_CWORD == start)); then
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -c -- "$cur"))
    [[ $cur == */* ]] && COMPREPLY+=($(compgen -f -- "$cur"))
  else
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
  return 0
}
complete -F _wexo wexo
