#!/usr/bin/env bash
# Times wexa's reports and wexo's overhead beside the tools people use instead, and prints
# the figures. Run by hand: bench/run.sh [SIZE ...] (default 1000 100000 1000000).
# Settings: BENCH_SAMPLES (runs per median, default 9), BENCH_SEED (default 1988),
# BENCH_BUILD_DIR (default build/bench in the repository), BENCH_CPU (the CPU to run on;
# default the quietest one). It prints a missed target as a figure and exits 0; only a
# failed build ends it early.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BENCH_BUILD_DIR:-$root/build/bench}
samples=${BENCH_SAMPLES:-9}
seed=${BENCH_SEED:-1988}
sizes=${*:-1000 100000 1000000}

# The CPU that was idle the longest during one second.
quiet_cpu() {
  local before
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  { echo "$before"; grep '^cpu[0-9]' /proc/stat; } |
    awk '{ if ($1 in idle) { d = $5 - idle[$1]; if (d > most) { most = d; cpu = $1 } }
           else idle[$1] = $5 }
         END { sub("cpu", "", cpu); print cpu }'
}

# Every figure is taken on one CPU, the same for wexa and the tools it is compared with, so
# that a machine whose CPUs are unequally loaded gives them the same conditions.
if [ -z "${BENCH_PINNED:-}" ] && command -v taskset >/dev/null 2>&1 && [ -r /proc/stat ]; then
  cpu=${BENCH_CPU:-$(quiet_cpu)}
  if [ -n "$cpu" ]; then
    BENCH_PINNED=$cpu exec taskset -c "$cpu" "$0" "$@"
  fi
fi

data=$(mktemp -d "${TMPDIR:-/tmp}/wexo-bench.XXXXXX")
trap 'rm -rf "$data"' EXIT

echo "Building a Release build in $build"
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWEXO_BUILD_BENCH=ON \
         -DWEXO_BUILD_TESTS=OFF &&
       cmake --build "$build" --target wexa wexo bench_logs bench_time; } >"$data/build.log" 2>&1; then
  cat "$data/build.log"
  echo "The build failed; nothing was measured."
  exit 1
fi
wexa=$build/reporter/wexa
wexo=$build/logger/wexo
bench_logs=$build/bench/bench_logs
bench_time=$build/bench/bench_time

have_sa=yes
command -v sa >/dev/null 2>&1 || have_sa=
gnu_time=/usr/bin/time
[ -x "$gnu_time" ] || gnu_time=

declare -A seconds rss code

# command_for KEY: sets cmd to the command measured under KEY ("SIZE,NAME", or a name of
# the logger's part).
command_for() {
  local dir=$data/${1%%,*}
  case ${1#*,} in
    wc) cmd=(wc -l "$dir/WEXO.UTG") ;;
    awk) cmd=(awk -f "$here/op_totals.awk" "$dir/WEXO.UTG") ;;
    sa) cmd=(sa -f "$dir/pacct") ;;
    all) cmd=("$wexa" /OT /DT /OP /DP /SY) ;;
    /*) cmd=("$wexa" "${1#*,}") ;;
    wexo) cmd=("$wexo" -t true) ;;
    time) cmd=("$gnu_time" -a -o "$data/wexo/time.log" true) ;;
    true) cmd=(true) ;;
  esac
}

# median VALUE...: the median, or "-" when a value is missing.
median() {
  printf '%s\n' "$@" | sort -g | awk '$1 == "-" { missing = 1 } { v[NR] = $1 }
    END { if (missing || NR == 0) print "-";
          else print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# take_turns BATCH KEY...: one warm-up run of each command, then $samples rounds in which
# each command runs BATCH times in turn, so that a change in the machine's load falls on all
# of them alike. Keeps each key's median time per run, the peak resident memory of any of
# its runs, and its first non-zero exit code.
take_turns() {
  local batch=$1 key round result t r c
  shift
  declare -A times=()
  for key in "$@"; do
    command_for "$key"
    result=$("$bench_time" -n 1 -w 0 -- "${cmd[@]}") || result="- 0 failed"
    read -r t rss[$key] code[$key] <<<"$result"
  done
  for ((round = 0; round < samples; round++)); do
    for key in "$@"; do
      command_for "$key"
      result=$("$bench_time" -n 1 -b "$batch" -w 0 -- "${cmd[@]}") || result="- 0 failed"
      read -r t r c <<<"$result"
      times[$key]+="$t "
      [ "$r" -gt "${rss[$key]}" ] && rss[$key]=$r
      [ "${code[$key]}" = 0 ] && code[$key]=$c
    done
  done
  for key in "$@"; do
    # shellcheck disable=SC2086
    seconds[$key]=$(median ${times[$key]})
  done
}

# ratio A B: A / B with two decimals, or "-" when either is missing.
ratio() {
  awk -v a="${1:--}" -v b="${2:--}" \
    'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f\n", a / b }'
}

# verdict FIGURE LIMIT [below]: "met" when FIGURE <= LIMIT (with "below": FIGURE < LIMIT).
verdict() {
  awk -v a="$1" -v b="$2" -v strict="${3:-}" 'BEGIN {
    if (a == "-" || b == "-") print "not measured";
    else if (strict ? a + 0 < b + 0 : a + 0 <= b + 0) print "met";
    else print "MISSED" }'
}

reports=(/OT /DT /OP /DP /SY all)
options_of() { if [ "$1" = all ]; then echo /OT /DT /OP /DP /SY; else echo "$1"; fi; }

echo
echo "wexo benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc --all) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(uname -sr)"
echo "awk: $(readlink -f "$(command -v awk)"); medians of $samples runs taken in turns; seed $seed"
echo "pinned to CPU ${BENCH_PINNED:-none}"

for n in $sizes; do
  dir=$data/$n
  mkdir -p "$dir"
  summary=$("$bench_logs" "$n" "$seed" "$dir")
  export WEXO=$dir

  # Digests of every report, to show that a change left the output alone.
  digests=""
  for r in "${reports[@]}"; do
    # shellcheck disable=SC2046
    "$wexa" $(options_of "$r") >"$dir/out" 2>/dev/null
    status=$?
    digests+="    $r: $(cksum <"$dir/out" | awk '{print $1, $2}') exit $status"$'\n'
  done

  keys=("$n,wc" "$n,awk")
  [ -n "$have_sa" ] && keys+=("$n,sa")
  for r in "${reports[@]}"; do keys+=("$n,$r"); done
  take_turns 1 "${keys[@]}"

  echo
  echo "== $summary"
  printf '  %-16s %10s %10s %8s %8s %8s\n' "" "seconds" "peak KiB" "x wc -l" "x awk" "x sa"
  for key in wc awk sa "${reports[@]}"; do
    [ -n "${seconds[$n,$key]:-}" ] || continue
    case $key in
      wc) label="wc -l" ;;
      awk) label="awk /OP totals" ;;
      sa) label="sa -f" ;;
      all) label="wexa all five" ;;
      *) label="wexa $key" ;;
    esac
    note=""
    [ "${code[$n,$key]}" = 0 ] || note="  (exit ${code[$n,$key]})"
    printf '  %-16s %10s %10s %8s %8s %8s%s\n' "$label" "${seconds[$n,$key]}" "${rss[$n,$key]}" \
      "$(ratio "${seconds[$n,$key]}" "${seconds[$n,wc]}")" \
      "$(ratio "${seconds[$n,$key]}" "${seconds[$n,awk]}")" \
      "$(ratio "${seconds[$n,$key]}" "${seconds[$n,sa]:-}")" "$note"
  done
  echo "  output digests (cksum, bytes):"
  printf '%s' "$digests"
done

logdir=$data/wexo
mkdir -p "$logdir"
export WEXO=$logdir
batch=200
keys=(wexo true)
[ -n "$gnu_time" ] && keys+=(time)
take_turns "$batch" "${keys[@]}"

echo
echo "== the logger: medians of $samples batches of $batch runs, taken in turns"
for key in true time wexo; do
  [ -n "${seconds[$key]:-}" ] || continue
  case $key in
    true) label="true" ;;
    time) label="time -a -o F true" ;;
    wexo) label="wexo -t true" ;;
  esac
  printf '  %-18s %10s s per run\n' "$label" "${seconds[$key]}"
done
printf '  wexo -t true / true: %s   wexo -t true / time -a -o F true: %s\n' \
  "$(ratio "${seconds[wexo]}" "${seconds[true]}")" \
  "$(ratio "${seconds[wexo]}" "${seconds[time]:-}")"

small=$(echo $sizes | awk '{print $1}')
large=1000000
middle=100000
echo
echo "== targets"
if [ -n "${seconds[$large,/OP]:-}" ]; then
  r=$(ratio "${seconds[$large,/OP]}" "${seconds[$large,wc]}")
  echo "  /OP at 10^6 <= 5 x wc -l: $r -> $(verdict "$r" 5)"
  r=$(ratio "${seconds[$large,/OP]}" "${seconds[$large,sa]:-}")
  echo "  /OP at 10^6 faster than sa -f: $r -> $(verdict "$r" 1 below)"
  r=$(ratio "${seconds[$large,awk]}" "${seconds[$large,/OP]}")
  echo "  /OP at 10^6 >= 5 x faster than awk: $r x -> $(verdict 5 "$r")"
  r=$(ratio "${seconds[$large,all]}" "${seconds[$large,wc]}")
  echo "  all five at 10^6 <= 25 x wc -l: $r -> $(verdict "$r" 25)"
  peak_large=$(for k in "${reports[@]}"; do echo "${rss[$large,$k]}"; done | sort -n | tail -1)
  peak_small=$(for k in "${reports[@]}"; do echo "${rss[$small,$k]}"; done | sort -n | tail -1)
  r=$(ratio "$peak_large" "$peak_small")
  echo "  peak memory at 10^6 <= 1.2 x at $small: $peak_large / $peak_small KiB = $r -> $(verdict "$r" 1.2)"
  if [ -n "${seconds[$middle,/OP]:-}" ]; then
    for r in "${reports[@]}"; do
      g=$(ratio "${seconds[$large,$r]}" "${seconds[$middle,$r]}")
      echo "  $r at 10^6 <= 12 x at 10^5: $g -> $(verdict "$g" 12)"
    done
  fi
fi
r=$(ratio "${seconds[wexo]}" "${seconds[time]:-}")
echo "  wexo -t true <= 1.0 x time -a -o F true: $r -> $(verdict "$r" 1.0)"
[ -n "$have_sa" ] || echo "  (sa is missing: apt-get install acct)"
[ -n "$gnu_time" ] || echo "  (/usr/bin/time is missing: apt-get install time)"
exit 0
