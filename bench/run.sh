#!/usr/bin/env bash
# Times wexa's reports on 1, 2, 4 and 8 threads beside wc -l, the tools people use instead and
# the reporter as it was before it had threads, and wexo's overhead; prints the figures. Run
# by hand: bench/run.sh [SIZE ...] (default 100000 1000000 10000000).
# Settings:
#   BENCH_SAMPLES        rounds per median, default 9 (BENCH_LARGE_SAMPLES, default 3, from
#                        10^7 records on, where one round takes half a minute)
#   BENCH_SEED           the generator's seed, default 1988
#   BENCH_THREADS        the thread counts of wexa, default "1 2 4 8"
#   BENCH_BUILD_DIR      default build/bench in the repository
#   BENCH_DATA           where the logs are generated once and kept for the next run, default
#                        /tmp/wexo-bench-data (10^7 records take 1.5 GB with their pacct file)
#   BENCH_OLD_COMMIT     the reporter before the threads, default 8c6a27b; empty for none
#   BENCH_OLD_DIR        its files and build, default /tmp/wexo-bench-old
#   BENCH_CPUS           the CPUs to run on (taskset list), default the quietest ones, as many
#                        as the most threads
# It prints a missed target as a figure and exits 0; only a failed build ends it early.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BENCH_BUILD_DIR:-$root/build/bench}
samples=${BENCH_SAMPLES:-9}
large_samples=${BENCH_LARGE_SAMPLES:-3}
seed=${BENCH_SEED:-1988}
thread_counts=${BENCH_THREADS:-1 2 4 8}
data=${BENCH_DATA:-/tmp/wexo-bench-data}
old_commit=${BENCH_OLD_COMMIT-8c6a27b}
old_dir=${BENCH_OLD_DIR:-/tmp/wexo-bench-old}
sizes=${*:-100000 1000000 10000000}
most_threads=$(printf '%s\n' $thread_counts | sort -n | tail -1)

# The `count` CPUs that were idle the longest during one second, as a taskset list.
quiet_cpus() {
  local count=$1 before
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  { echo "$before"; grep '^cpu[0-9]' /proc/stat; } |
    awk '{ if ($1 in idle) print $5 - idle[$1], substr($1, 4); else idle[$1] = $5 }' |
    sort -rn | head -n "$count" | awk '{ print $2 }' | sort -n | paste -sd, -
}

# Every figure is taken on the same CPUs, for wexa and the tools it is compared with alike, so
# that a machine whose CPUs are unequally loaded gives them the same conditions; as many as
# the most threads measured, so that the threads have a CPU each.
if [ -z "${BENCH_PINNED:-}" ] && command -v taskset >/dev/null 2>&1 && [ -r /proc/stat ]; then
  cpus=${BENCH_CPUS:-$(quiet_cpus "$most_threads")}
  if [ -n "$cpus" ]; then
    BENCH_PINNED=$cpus exec taskset -c "$cpus" "$0" "$@"
  fi
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wexo-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

echo "Building a Release build in $build"
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWEXO_BUILD_BENCH=ON \
         -DWEXO_BUILD_TESTS=OFF &&
       cmake --build "$build" --target wexa wexo bench_logs bench_time; } >"$scratch/build.log" 2>&1; then
  cat "$scratch/build.log"
  echo "The build failed; nothing was measured."
  exit 1
fi
wexa=$build/reporter/wexa
wexo=$build/logger/wexo
bench_logs=$build/bench/bench_logs
bench_time=$build/bench/bench_time

# The reporter before the threads, built from its commit's files in a folder of its own
# (unpacked from git, so that the repository registers nothing).
old_wexa=
if [ -n "$old_commit" ]; then
  echo "Building wexa of $old_commit in $old_dir"
  if { rm -rf "$old_dir/src" && mkdir -p "$old_dir/src" &&
       git -C "$root" archive "$old_commit" | tar -x -C "$old_dir/src" &&
       cmake -S "$old_dir/src" -B "$old_dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DWEXO_BUILD_TESTS=OFF &&
       cmake --build "$old_dir/build" --target wexa; } >"$scratch/old.log" 2>&1; then
    old_wexa=$old_dir/build/reporter/wexa
  else
    cat "$scratch/old.log"
    echo "The reporter of $old_commit could not be built; it is left out."
  fi
fi

have_sa=yes
command -v sa >/dev/null 2>&1 || have_sa=
gnu_time=/usr/bin/time
[ -x "$gnu_time" ] || gnu_time=

declare -A seconds rss code digest
ran=()

# command_for KEY: sets cmd to the command measured under KEY and threads to its WEXA_THREADS.
# KEY is "SIZE,NAME" for the baselines, "SIZE,REPORT,THREADS" for wexa (THREADS "old" for the
# reporter before the threads), or a name of the logger's part.
command_for() {
  local dir=$data/${1%%,*} rest=${1#*,}
  threads=
  case $rest in
    wc) cmd=(wc -l "$dir/WEXO.UTG") ;;
    awk) cmd=(awk -f "$here/op_totals.awk" "$dir/WEXO.UTG") ;;
    sa) cmd=(sa -f "$dir/pacct") ;;
    */*,*)
      local report=${rest%,*}
      threads=${rest##*,}
      # shellcheck disable=SC2207
      local options=($(options_of "$report"))
      if [ "$threads" = old ]; then cmd=("$old_wexa" "${options[@]}"); else cmd=("$wexa" "${options[@]}"); fi
      ;;
    all,*)
      threads=${rest##*,}
      if [ "$threads" = old ]; then cmd=("$old_wexa" /OT /DT /OP /DP /SY); else cmd=("$wexa" /OT /DT /OP /DP /SY); fi
      ;;
    wexo) cmd=("$wexo" -t true) ;;
    time) cmd=("$gnu_time" -a -o "$scratch/wexo/time.log" true) ;;
    true) cmd=(true) ;;
  esac
}

# median VALUE...: the median, or "-" when a value is missing.
median() {
  printf '%s\n' "$@" | sort -g | awk '$1 == "-" { missing = 1 } { v[NR] = $1 }
    END { if (missing || NR == 0) print "-";
          else print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# take_turns ROUNDS BATCH KEY...: one warm-up run of each command (for wexa the run whose
# output is digested), then ROUNDS rounds in which each command runs BATCH times in turn, so
# that a change in the machine's load falls on all of them alike. Keeps each key's median time
# per run, the peak resident memory of any of its timed runs, and its first non-zero exit code.
take_turns() {
  local rounds=$1 batch=$2 key round result t r c status
  shift 2
  declare -A times=()
  for key in "$@"; do
    command_for "$key"
    rss[$key]=0
    code[$key]=0
    if [ -n "$threads" ]; then
      digest[$key]=$(WEXA_THREADS=${threads#old} "${cmd[@]}" 2>/dev/null | cksum | awk '{print $1, $2}')
      status=${PIPESTATUS[0]}
      digest[$key]+=" exit $status"
    else
      "$bench_time" -n 1 -w 0 -- "${cmd[@]}" >/dev/null
    fi
  done
  for ((round = 0; round < rounds; round++)); do
    for key in "$@"; do
      command_for "$key"
      result=$(WEXA_THREADS=${threads#old} "$bench_time" -n 1 -b "$batch" -w 0 -- "${cmd[@]}") ||
        result="- 0 failed"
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

# seconds_cell SECONDS: the seconds with four decimals, or "-".
seconds_cell() {
  awk -v s="${1:--}" 'BEGIN { if (s == "-") printf "%9s", "-"; else printf "%9.4f", s }'
}

# largest VALUE...: the largest number, or "-" when there is none.
largest() {
  printf '%s\n' "$@" | awk '$1 != "-" && $1 != "" { if (!seen || $1 + 0 > m + 0) m = $1; seen = 1 }
    END { print seen ? m : "-" }'
}

reports=(/OT /DT /OP /DP /SY all)
options_of() { if [ "$1" = all ]; then echo /OT /DT /OP /DP /SY; else echo "$1"; fi; }
label_of() { if [ "$1" = all ]; then echo "wexa all five"; else echo "wexa $1"; fi; }
columns=()
for t in $thread_counts; do columns+=("$t"); done
[ -n "$old_wexa" ] && columns+=(old)
column_name() { if [ "$1" = old ]; then echo "before"; elif [ "$1" = 1 ]; then echo "1 thread"; else echo "$1 threads"; fi; }

# The generator's own sources and the seed decide the logs, which are kept from run to run.
generator_stamp() {
  cat "$here"/generate_logs.cpp "$here"/workload.* "$here"/name_pools.* "$here"/random_source.* \
    "$here"/accounting_record.* "$root"/common/log_format.* 2>/dev/null | cksum | awk '{print $1}'
}

echo
echo "wexo benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc --all) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(uname -sr)"
echo "awk: $(readlink -f "$(command -v awk)"); medians of $samples runs taken in turns ($large_samples from 10^7 records); seed $seed"
echo "pinned to CPUs ${BENCH_PINNED:-none}; wexa on $thread_counts threads${old_wexa:+, and as of $old_commit (\"before\")}"

mkdir -p "$data"
stamp="$seed $(generator_stamp)"
for n in $sizes; do
  dir=$data/$n
  if [ "$(cat "$dir/stamp" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    "$bench_logs" "$n" "$seed" "$dir" >"$dir/summary" && echo "$stamp" >"$dir/stamp"
  fi
  summary=$(cat "$dir/summary")
  export WEXO=$dir

  rounds=$samples
  [ "$n" -ge 10000000 ] && rounds=$large_samples
  keys=("$n,wc")
  if [ "$n" -lt 10000000 ]; then
    keys+=("$n,awk")
    [ -n "$have_sa" ] && keys+=("$n,sa")
  fi
  for r in "${reports[@]}"; do
    for t in "${columns[@]}"; do keys+=("$n,$r,$t"); done
  done
  take_turns "$rounds" 1 "${keys[@]}"

  echo
  echo "== $summary"
  printf '  %-16s' "seconds, x wc -l"
  for t in "${columns[@]}"; do printf ' %16s' "$(column_name "$t")"; done
  echo
  for key in wc awk sa; do
    [ -n "${seconds[$n,$key]:-}" ] || continue
    case $key in
      wc) label="wc -l" ;;
      awk) label="awk /OP totals" ;;
      sa) label="sa -f" ;;
    esac
    printf '  %-16s %s %5s\n' "$label" "$(seconds_cell "${seconds[$n,$key]}")" \
      "$(ratio "${seconds[$n,$key]}" "${seconds[$n,wc]}")"
  done
  for r in "${reports[@]}"; do
    printf '  %-16s' "$(label_of "$r")"
    for t in "${columns[@]}"; do
      note=""
      [ "${code[$n,$r,$t]}" = 0 ] || note="!"
      printf ' %s %5s%1s' "$(seconds_cell "${seconds[$n,$r,$t]}")" \
        "$(ratio "${seconds[$n,$r,$t]}" "${seconds[$n,wc]}")" "$note"
    done
    echo
  done
  printf '  %-16s' "peak KiB"
  for t in "${columns[@]}"; do printf ' %16s' "$(column_name "$t")"; done
  echo
  for r in "${reports[@]}"; do
    printf '  %-16s' "$(label_of "$r")"
    for t in "${columns[@]}"; do printf ' %16s' "${rss[$n,$r,$t]}"; done
    echo
  done
  if [ -n "$old_wexa" ]; then
    printf '  %-16s' "new / before"
    for t in $thread_counts; do printf ' %16s' "$(column_name "$t")"; done
    echo
    for r in "${reports[@]}"; do
      printf '  %-16s' "$(label_of "$r")"
      for t in $thread_counts; do printf ' %16s' "$(ratio "${seconds[$n,$r,$t]}" "${seconds[$n,$r,old]}")"; done
      echo
    done
  fi
  echo "  output digests (cksum, bytes, exit code), for every thread count${old_wexa:+ and before}:"
  for r in "${reports[@]}"; do
    first=${digest[$n,$r,${columns[0]}]}
    same=yes
    for t in "${columns[@]}"; do [ "${digest[$n,$r,$t]}" = "$first" ] || same=; done
    if [ -n "$same" ]; then
      printf '    %-6s %s\n' "$r" "$first"
    else
      for t in "${columns[@]}"; do printf '    %-6s %s  (%s) DIFFERS\n' "$r" "${digest[$n,$r,$t]}" "$(column_name "$t")"; done
    fi
  done
  ran+=("$n")
done

logdir=$scratch/wexo
mkdir -p "$logdir"
export WEXO=$logdir
batch=200
keys=(wexo true)
[ -n "$gnu_time" ] && keys+=(time)
take_turns "$samples" "$batch" "${keys[@]}"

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

small=$(echo $sizes | tr ' ' '\n' | sort -n | head -1)
large=$(echo $sizes | tr ' ' '\n' | sort -n | tail -1)
peak_of() { # SIZE THREADS: the largest peak of the reports
  local k list=()
  for k in "${reports[@]}"; do list+=("${rss[$1,$k,$2]:--}"); done
  largest "${list[@]}"
}
echo
echo "== targets of the threads, with $most_threads threads"
for n in 1000000 10000000; do
  [ -n "${seconds[$n,wc]:-}" ] || continue
  r=$(ratio "${seconds[$n,/OP,$most_threads]}" "${seconds[$n,wc]}")
  echo "  /OP at $n <= 2.0 x wc -l: $r -> $(verdict "$r" 2.0)"
  r=$(ratio "${seconds[$n,all,$most_threads]}" "${seconds[$n,wc]}")
  echo "  all five at $n <= 8 x wc -l: $r -> $(verdict "$r" 8)"
done
peaks=()
for n in "${ran[@]}"; do for t in $thread_counts; do peaks+=("$(peak_of "$n" "$t")"); done; done
peak=$(largest "${peaks[@]}")
echo "  peak memory <= 20 MB, any report, size and thread count: $peak KiB -> $(verdict "$peak" 20480)"
if [ "$small" != "$large" ]; then
  growths=()
  for t in $thread_counts; do growths+=("$(ratio "$(peak_of "$large" "$t")" "$(peak_of "$small" "$t")")"); done
  g=$(largest "${growths[@]}")
  echo "  peak memory at $large <= 1.2 x at $small, worst thread count: $g -> $(verdict "$g" 1.2)"
fi
if [ -n "${seconds[1000000,wc]:-}" ]; then
  r=$(ratio "${seconds[1000000,/OP,1]}" "${seconds[1000000,wc]}")
  echo "  /OP at 1000000 on 1 thread <= 4.0 x wc -l: $r -> $(verdict "$r" 4.0)"
fi
if [ -n "$old_wexa" ]; then
  for t in 1 "$most_threads"; do
    worst=()
    for n in "${ran[@]}"; do
      [ "$n" -ge 1000000 ] || continue
      for k in "${reports[@]}"; do worst+=("$(ratio "${seconds[$n,$k,$t]}" "${seconds[$n,$k,old]}")"); done
    done
    w=$(largest "${worst[@]}")
    echo "  every report from 10^6 records on, $t thread(s), no slower than before: worst new/before $w -> $(verdict "$w" 1.0)"
  done
fi

middle=100000
large6=1000000
echo
echo "== earlier targets, on 1 thread"
if [ -n "${seconds[$large6,/OP,1]:-}" ]; then
  r=$(ratio "${seconds[$large6,/OP,1]}" "${seconds[$large6,wc]}")
  echo "  /OP at 10^6 <= 5 x wc -l: $r -> $(verdict "$r" 5)"
  r=$(ratio "${seconds[$large6,/OP,1]}" "${seconds[$large6,sa]:-}")
  echo "  /OP at 10^6 faster than sa -f: $r -> $(verdict "$r" 1 below)"
  r=$(ratio "${seconds[$large6,awk]:-}" "${seconds[$large6,/OP,1]}")
  echo "  /OP at 10^6 >= 5 x faster than awk: $r x -> $(verdict 5 "$r")"
  r=$(ratio "${seconds[$large6,all,1]}" "${seconds[$large6,wc]}")
  echo "  all five at 10^6 <= 25 x wc -l: $r -> $(verdict "$r" 25)"
  if [ -n "${seconds[$middle,/OP,1]:-}" ]; then
    r=$(ratio "$(peak_of $large6 1)" "$(peak_of $middle 1)")
    echo "  peak memory at 10^6 <= 1.2 x at 10^5: $(peak_of $large6 1) / $(peak_of $middle 1) KiB = $r -> $(verdict "$r" 1.2)"
    for r in "${reports[@]}"; do
      g=$(ratio "${seconds[$large6,$r,1]}" "${seconds[$middle,$r,1]}")
      echo "  $r at 10^6 <= 12 x at 10^5: $g -> $(verdict "$g" 12)"
    done
  fi
fi
r=$(ratio "${seconds[wexo]}" "${seconds[time]:-}")
echo "  wexo -t true <= 1.0 x time -a -o F true: $r -> $(verdict "$r" 1.0)"
[ -n "$have_sa" ] || echo "  (sa is missing: apt-get install acct)"
[ -n "$gnu_time" ] || echo "  (/usr/bin/time is missing: apt-get install time)"
exit 0
