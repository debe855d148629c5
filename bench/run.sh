#!/usr/bin/env bash
# Times wexa's five reports as text, CSV, JSON and HTML on one thread and on 8, beside wc -l,
# the tools people use instead and the reporter of an earlier commit built from git, while
# the machine is idle and while every core runs a busy loop; takes the peak memory and the
# digest of every output, and compares the text, CSV and JSON outputs of one thread with the
# earlier reporter's line by line (bench_compare_outputs); prints every figure with its target,
# wexo's overhead, and the reporter's hand-written routines against the standard library
# (bench_routines). Run by hand from anywhere: bench/run.sh [SIZE ...] (default 1000000
# 10000000). The outputs compared are kept in a scratch folder under TMPDIR (default /tmp)
# until both are there, at 10^7 records up to about 3.5 GB at once.
# Settings:
#   BENCH_SAMPLES        rounds per median, default 9 (BENCH_LARGE_SAMPLES, default 5, from
#                        10^7 records on, where one round takes most of a minute)
#   BENCH_SEED           the generator's seed, default 1988
#   BENCH_THREADS        the thread counts whose outputs are digested, default "1 2 8"; the
#                        largest is the one timed beside one thread
#   BENCH_BUILD_DIR      default build/bench in the repository
#   BENCH_DATA           where the logs are generated once and kept for the next run, default
#                        /tmp/wexo-bench-data (10^7 records take 1.5 GB with their pacct file)
#   BENCH_OLD_COMMIT     the earlier reporter compared with, default ccfbeee; empty for none
#   BENCH_OLD_DIR        its files and build, default /tmp/wexo-bench-ccfbeee
#   BENCH_WIDE_DAYS      days of the second log of the largest size, whose page is measured,
#                        default 20000; 0 for none
#   BENCH_BUSY_LOOPS     busy loops of the loaded runs, default one per online CPU; 0 for none
#   BENCH_CPUS           the CPUs of the idle runs (taskset list), default the quietest ones,
#                        as many as the most threads
# It prints a missed target as a figure marked MISSED and exits 0; only a failed build ends it
# early.
set -u
unset WEXA_THREADS WEXA_TEST_CHUNK_BYTES WEXA_TEST_LINE_PAUSES

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BENCH_BUILD_DIR:-$root/build/bench}
samples=${BENCH_SAMPLES:-9}
large_samples=${BENCH_LARGE_SAMPLES:-5}
seed=${BENCH_SEED:-1988}
thread_counts=${BENCH_THREADS:-1 2 8}
data=${BENCH_DATA:-/tmp/wexo-bench-data}
old_commit=${BENCH_OLD_COMMIT-ccfbeee}
old_dir=${BENCH_OLD_DIR:-/tmp/wexo-bench-ccfbeee}
wide_days=${BENCH_WIDE_DAYS:-20000}
busy_loops=${BENCH_BUSY_LOOPS:-$(nproc --all)}
sizes=${*:-1000000 10000000}
# shellcheck disable=SC2086 # the lists are split into their words
most_threads=$(printf '%s\n' $thread_counts | sort -n | tail -1)
all_cpus=$(cat /sys/devices/system/cpu/online 2>/dev/null || echo "0-$(($(nproc --all) - 1))")

# The `count` CPUs that were idle the longest during one second, as a taskset list.
quiet_cpus() {
  local count=$1 before
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  { echo "$before"; grep '^cpu[0-9]' /proc/stat; } |
    awk '{ if ($1 in idle) print $5 - idle[$1], substr($1, 4); else idle[$1] = $5 }' |
    sort -rn | head -n "$count" | awk '{ print $2 }' | sort -n | paste -sd, -
}

# The idle runs are taken on the same CPUs, for wexa and the tools it is compared with alike,
# so that a machine whose CPUs are unequally loaded gives them the same conditions; as many as
# the most threads, so that the threads have a CPU each. The loaded runs and their busy loops
# are spread over every CPU again.
if [ -z "${BENCH_PINNED:-}" ] && command -v taskset >/dev/null 2>&1 && [ -r /proc/stat ]; then
  cpus=${BENCH_CPUS:-$(quiet_cpus "$most_threads")}
  if [ -n "$cpus" ]; then
    BENCH_PINNED=$cpus exec taskset -c "$cpus" "$0" "$@"
  fi
fi
have_taskset=yes
command -v taskset >/dev/null 2>&1 || have_taskset=

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wexo-bench.XXXXXX")
busy_pids=()
stop_busy_loops() {
  local pid
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null; done
  busy_pids=()
}
trap 'stop_busy_loops; rm -rf "$scratch"' EXIT

echo "Building a Release build in $build"
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWEXO_BUILD_BENCH=ON \
         -DWEXO_BUILD_TESTS=OFF &&
       cmake --build "$build" --target wexa wexo bench_logs bench_time bench_compare_outputs; } >"$scratch/build.log" 2>&1; then
  cat "$scratch/build.log"
  echo "The build failed; nothing was measured."
  exit 1
fi
wexa=$build/reporter/wexa
wexo=$build/logger/wexo
bench_logs=$build/bench/bench_logs
bench_time=$build/bench/bench_time
compare_outputs=$build/bench/bench_compare_outputs
# bench_routines compiles the reporter's own scanner and number text files into itself, so it
# names their inner routines; a reporter whose routines changed leaves it out, not the rest.
bench_routines=$build/bench/bench_routines
cmake --build "$build" --target bench_routines >"$scratch/routines.log" 2>&1 || bench_routines=
measured_commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
# Uncommitted changes beyond the Markdown files are named with the commit.
git -C "$root" diff --quiet HEAD -- . ':!*.md' 2>/dev/null || measured_commit+=" with changes"

# The earlier reporter, built from its commit's files in a folder of its own (unpacked from
# git, so that the repository registers nothing).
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

declare -A seconds once rss code digest
# "SIZE,FORMAT,REPORT": what bench_compare_outputs said of the one-thread outputs of both
# reporters, and its exit code (0: they differ only by the mends).
declare -A compared compare_code
outputs=$scratch/outputs
mkdir -p "$outputs"
ran=()
reports=(/OT /DT /OP /DP /SY all)
formats=(text csv json html)

# A key names one command: "SIZE,NAME" for the baselines ("SIZE" may name the wide log, see
# below), "SIZE,FORMAT,REPORT,TAG" for wexa, where TAG is a thread count, "oldN" for the
# earlier reporter on N threads, "busyN" for N threads while the busy loops run, or
# "busydefault" for the default threads then; or a name of the logger's part.
# command_for KEY: sets cmd to the command, threads to its WEXA_THREADS ("default" for none,
# empty for a tool) and spread to "yes" when it runs on every CPU.
command_for() {
  local size=${1%%,*} rest=${1#*,} dir
  dir=$data/$size
  threads=
  spread=
  case $rest in
    wc) cmd=(wc -l "$dir/WEXO.UTG") ;;
    awk) cmd=(awk -f "$here/op_totals.awk" "$dir/WEXO.UTG") ;;
    sa) cmd=(sa -f "$dir/pacct") ;;
    *,*,*)
      local format=${rest%%,*} report tag program=$wexa
      report=${rest#*,}
      tag=${report##*,}
      report=${report%,*}
      # shellcheck disable=SC2207
      local options=($(options_of "$report"))
      [ "$format" = text ] || options+=("--format=$format")
      case $tag in
        old*) program=$old_wexa threads=${tag#old} ;;
        busy*) threads=${tag#busy} spread=yes ;;
        *) threads=$tag ;;
      esac
      cmd=("$program" "${options[@]}")
      ;;
    wexo) cmd=("$wexo" -t true) ;;
    time) cmd=("$gnu_time" -a -o "$scratch/wexo/time.log" true) ;;
    true) cmd=(true) ;;
  esac
}

# run_in_place COMMAND...: runs the command with the WEXA_THREADS and the CPUs that
# command_for set.
run_in_place() {
  local prefix=()
  [ -n "$spread" ] && [ -n "$have_taskset" ] && prefix=(taskset -c "$all_cpus")
  if [ -z "$threads" ] || [ "$threads" = default ]; then
    env -u WEXA_THREADS "${prefix[@]}" "$@"
  else
    env WEXA_THREADS="$threads" "${prefix[@]}" "$@"
  fi
}

# kept_output KEY: the file that keeps the key's output for the comparison with the earlier
# reporter (text, CSV and JSON on one thread, of both reporters), or nothing.
kept_output() {
  local size format report tag
  IFS=, read -r size format report tag <<<"$1"
  [ -n "$old_wexa" ] || return 0
  case $format in text | csv | json) ;; *) return 0 ;; esac
  case $tag in 1 | old1) echo "$outputs/$size.$format.${report#/}.$tag" ;; esac
}

# compare_kept KEY: once both reporters' outputs of the key's size, format and report are
# kept, compares them line by line and removes them.
compare_kept() {
  local size format report tag base
  IFS=, read -r size format report tag <<<"$1"
  base=$outputs/$size.$format.${report#/}
  [ -f "$base.1" ] && [ -f "$base.old1" ] || return 0
  compared[$size,$format,$report]=$("$compare_outputs" "$format" "$base.old1" "$base.1" 2>&1)
  compare_code[$size,$format,$report]=$?
  rm -f "$base.1" "$base.old1"
}

# digest_run KEY: runs wexa's command once, its output digested, its peak memory taken by GNU
# time; sets digest (cksum, bytes, exit code), rss and once (the seconds of this run) of the key.
# The outputs that kept_output names are written to their file as well, and compared once both
# reporters' are there.
digest_run() {
  local key=$1 status line keep result timing=()
  command_for "$key"
  keep=$(kept_output "$key")
  [ -n "$gnu_time" ] && timing=("$gnu_time" -f '%e %M' -o "$scratch/time.out")
  # The exit code is the pipeline's first, echoed inside the substitution, where it is known.
  if [ -n "$keep" ]; then
    result=$(run_in_place "${timing[@]}" "${cmd[@]}" 2>/dev/null | tee "$keep" | cksum
             echo "${PIPESTATUS[0]}")
  else
    result=$(run_in_place "${timing[@]}" "${cmd[@]}" 2>/dev/null | cksum
             echo "${PIPESTATUS[0]}")
  fi
  status=${result##*$'\n'}
  digest[$key]="$(awk 'NR == 1 {print $1, $2}' <<<"$result") exit $status"
  code[$key]=$status
  if [ -n "$gnu_time" ]; then
    line=$(tail -1 "$scratch/time.out")
    once[$key]=${line% *}
    rss[$key]=${line#* }
  else
    once[$key]=-
    rss[$key]=0
  fi
  if [ -n "$keep" ]; then compare_kept "$key"; fi
}

# median VALUE...: the median, or "-" when a value is missing.
median() {
  printf '%s\n' "$@" | sort -g | awk '$1 == "-" { missing = 1 } { v[NR] = $1 }
    END { if (missing || NR == 0) print "-";
          else print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# take_turns ROUNDS BATCH KEY...: one warm-up run of each command (for wexa its digest run),
# then ROUNDS rounds in which each command runs BATCH times in turn, so that a change in the
# machine's load falls on all of them alike. Keeps each key's median time per run, the peak
# resident memory of any of its runs (the kernel's count that GNU time prints as well), and
# its first non-zero exit code.
take_turns() {
  local rounds=$1 batch=$2 key round result t r c
  shift 2
  declare -A times=()
  for key in "$@"; do
    command_for "$key"
    if [ -n "$threads" ]; then
      digest_run "$key"
    else
      rss[$key]=0
      code[$key]=0
      "$bench_time" -n 1 -w 0 -- "${cmd[@]}" >/dev/null
    fi
  done
  for ((round = 0; round < rounds; round++)); do
    for key in "$@"; do
      command_for "$key"
      result=$(run_in_place "$bench_time" -n 1 -b "$batch" -w 0 -- "${cmd[@]}") ||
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

# verdict FIGURE LIMIT [GOAL]: "met" when FIGURE <= LIMIT, "MISSED" otherwise; with a goal,
# says whether that is reached too.
verdict() {
  awk -v a="${1:--}" -v b="$2" -v goal="${3:-}" 'BEGIN {
    if (a == "-" || a == "") { print "not measured"; exit }
    v = a + 0 <= b + 0 ? "met" : "MISSED"
    if (goal != "") v = v (a + 0 <= goal + 0 ? ", goal reached" : ", goal not reached")
    print v }'
}

# seconds_cell SECONDS: the seconds with four decimals, or "-".
seconds_cell() {
  awk -v s="${1:--}" 'BEGIN { if (s == "-" || s == "") printf "%9s", "-"; else printf "%9.4f", s }'
}

# largest VALUE...: the largest number, or "-" when there is none.
largest() {
  printf '%s\n' "$@" | awk '$1 != "-" && $1 != "" { if (!seen || $1 + 0 > m + 0) m = $1; seen = 1 }
    END { print seen ? m : "-" }'
}

options_of() { if [ "$1" = all ]; then echo /OT /DT /OP /DP /SY; else echo "$1"; fi; }
label_of() { if [ "$2" = all ]; then echo "$1 all five"; else echo "$1 $2"; fi; }
tag_name() {
  case $1 in
    old1) echo "$old_commit 1 t" ;;
    old*) echo "$old_commit ${1#old} t" ;;
    busydefault) echo "default threads" ;;
    busy1) echo "1 thread" ;;
    busy*) echo "${1#busy} threads" ;;
    1) echo "1 thread" ;;
    *) echo "$1 threads" ;;
  esac
}

# The generator's own sources, the seed and the days decide the logs, which are kept from run
# to run.
generator_stamp() {
  cat "$here"/generate_logs.cpp "$here"/workload.* "$here"/name_pools.* "$here"/random_source.* \
    "$here"/accounting_record.* "$root"/common/log_format.* 2>/dev/null | cksum | awk '{print $1}'
}

# make_log NAME COUNT [DAYS]: generates the log NAME in $data unless it is there already.
make_log() {
  local dir=$data/$1 stamp
  stamp="$seed ${3:-usual} $(generator_stamp)"
  if [ "$(cat "$dir/stamp" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    "$bench_logs" "$2" "$seed" "$dir" ${3:+"$3"} >"$dir/summary" && echo "$stamp" >"$dir/stamp"
  fi
}

# The busy loops, started on every CPU and stopped by their process numbers.
start_busy_loops() {
  local i
  for ((i = 0; i < busy_loops; i++)); do
    if [ -n "$have_taskset" ]; then
      taskset -c "$all_cpus" bash -c 'while :; do :; done' &
    else
      bash -c 'while :; do :; done' &
    fi
    busy_pids+=("$!")
  done
  sleep 0.5
}

echo
echo "wexo benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $measured_commit"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc --all) cores," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
echo "awk: $(readlink -f "$(command -v awk)"); medians of $samples runs taken in turns" \
  "($large_samples from 10^7 records); seed $seed"
echo "idle runs pinned to CPUs ${BENCH_PINNED:-none}; outputs digested on $thread_counts threads;" \
  "timed on 1 and $most_threads${old_wexa:+, beside $old_commit}; $busy_loops busy loops on CPUs $all_cpus"

mkdir -p "$data"
for n in $sizes; do
  make_log "$n" "$n"
  summary=$(cat "$data/$n/summary")
  export WEXO=$data/$n

  rounds=$samples
  [ "$n" -ge 10000000 ] && rounds=$large_samples
  timed=("$n,wc")
  if [ "$n" -lt 10000000 ]; then
    timed+=("$n,awk")
    [ -n "$have_sa" ] && timed+=("$n,sa")
  fi
  time_tags=(1 "$most_threads")
  [ -n "$old_wexa" ] && time_tags+=(old1 "old$most_threads")
  for r in "${reports[@]}"; do
    for t in "${time_tags[@]}"; do timed+=("$n,text,$r,$t"); done
  done
  for f in csv json html; do
    for t in 1 "$most_threads"; do timed+=("$n,$f,all,$t"); done
  done
  take_turns "$rounds" 1 "${timed[@]}"

  # Outputs only digested: the other thread counts, the formats report by report, and the
  # earlier reporter's other formats.
  digest_tags=()
  for t in $thread_counts; do digest_tags+=("$t"); done
  [ -n "$old_wexa" ] && digest_tags+=(old1)
  for f in "${formats[@]}"; do
    for r in "${reports[@]}"; do
      for t in "${digest_tags[@]}"; do
        key=$n,$f,$r,$t
        [ -n "${digest[$key]:-}" ] || digest_run "$key"
      done
    done
  done

  # All five while a busy loop runs on every CPU: the default threads against one thread.
  if [ "$busy_loops" -gt 0 ]; then
    start_busy_loops
    take_turns "$rounds" 1 "$n,text,all,busydefault" "$n,text,all,busy1"
    stop_busy_loops
  fi

  echo
  echo "== $summary"
  printf '  %-18s' "seconds, x wc -l"
  for t in "${time_tags[@]}"; do printf ' %16s' "$(tag_name "$t")"; done
  echo
  for key in wc awk sa; do
    [ -n "${seconds[$n,$key]:-}" ] || continue
    case $key in
      wc) label="wc -l" ;;
      awk) label="awk /OP totals" ;;
      sa) label="sa -f" ;;
    esac
    printf '  %-18s %s %5s\n' "$label" "$(seconds_cell "${seconds[$n,$key]}")" \
      "$(ratio "${seconds[$n,$key]}" "${seconds[$n,wc]}")"
  done
  for f in "${formats[@]}"; do
    for r in "${reports[@]}"; do
      [ -n "${seconds[$n,$f,$r,1]:-}" ] || continue
      printf '  %-18s' "$(label_of "$f" "$r")"
      for t in "${time_tags[@]}"; do
        key=$n,$f,$r,$t
        if [ -z "${seconds[$key]:-}" ]; then printf ' %16s' ""; continue; fi
        note=""
        [ "${code[$key]}" = 0 ] || note="!"
        printf ' %s %5s%1s' "$(seconds_cell "${seconds[$key]}")" \
          "$(ratio "${seconds[$key]}" "${seconds[$n,wc]}")" "$note"
      done
      echo
    done
  done
  if [ "$busy_loops" -gt 0 ]; then
    printf '  %-18s %16s %16s\n' "$busy_loops busy loops" "1 thread" "default threads"
    printf '  %-18s %16s %16s\n' "text all five" "$(seconds_cell "${seconds[$n,text,all,busy1]}")" \
      "$(seconds_cell "${seconds[$n,text,all,busydefault]}")"
  fi
  printf '  %-18s' "peak KiB"
  for t in "${digest_tags[@]}"; do printf ' %12s' "$(tag_name "$t")"; done
  echo
  for f in "${formats[@]}"; do
    for r in "${reports[@]}"; do
      printf '  %-18s' "$(label_of "$f" "$r")"
      for t in "${digest_tags[@]}"; do printf ' %12s' "${rss[$n,$f,$r,$t]:--}"; done
      echo
    done
  done
  echo "  output digests (cksum, bytes, exit code):"
  for f in "${formats[@]}"; do
    for r in "${reports[@]}"; do
      first=${digest[$n,$f,$r,1]}
      same=yes
      for t in $thread_counts; do [ "${digest[$n,$f,$r,$t]}" = "$first" ] || same=; done
      if [ -n "$same" ]; then
        # shellcheck disable=SC2086 # the list is split into its words
        line=$(printf '%-32s on %s threads' "$first" "$(printf '%s\n' $thread_counts | paste -sd, -)")
        if [ -n "$old_wexa" ]; then
          if [ "${digest[$n,$f,$r,old1]}" = "$first" ]; then
            line+=", and $old_commit"
          else
            line+="; $old_commit: ${digest[$n,$f,$r,old1]}"
          fi
        fi
        printf '    %-15s %s\n' "$(label_of "$f" "$r")" "$line"
      else
        for t in "${digest_tags[@]}"; do
          printf '    %-15s %-32s on %s, DIFFERS\n' "$(label_of "$f" "$r")" "${digest[$n,$f,$r,$t]}" "$(tag_name "$t")"
        done
      fi
    done
  done
  if [ -n "$old_wexa" ]; then
    echo "  text, CSV and JSON on one thread beside $old_commit's, line by line (bench_compare_outputs):"
    for f in text csv json; do
      for r in "${reports[@]}"; do
        printf '    %-15s %s\n' "$(label_of "$f" "$r")" "${compared[$n,$f,$r]:-not compared}" |
          sed '2,$s/^/                    /'
      done
    done
  fi
  ran+=("$n")
done

# The page of all five from a log of the largest size spread over many more days.
# shellcheck disable=SC2086 # the lists are split into their words
largest_size=$(echo $sizes | tr ' ' '\n' | sort -n | tail -1)
wide=
if [ "$wide_days" -gt 0 ]; then
  wide=${largest_size}x${wide_days}days
  make_log "$wide" "$largest_size" "$wide_days"
  export WEXO=$data/$wide
  wide_tags=(1 "$most_threads")
  [ -n "$old_wexa" ] && wide_tags+=(old1)
  for t in "${wide_tags[@]}"; do digest_run "$wide,html,all,$t"; done
  echo
  echo "== the page of all five from $(cat "$data/$wide/summary"); one run each"
  for t in "${wide_tags[@]}"; do
    key=$wide,html,all,$t
    printf '  %-16s %8s s %10s KiB   digest %s\n' "$(tag_name "$t")" "${once[$key]}" \
      "${rss[$key]}" "${digest[$key]}"
  done
fi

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

echo
echo "== the reporter's hand-written routines against the standard library, on one CPU"
first_cpu=${BENCH_PINNED:-}
first_cpu=${first_cpu%%[,-]*}
if [ -z "$bench_routines" ]; then
  echo "  bench_routines did not build against this reporter (bench/micro_*.cpp name routines it lacks):"
  grep -m5 'error' "$scratch/routines.log" | sed 's/^/    /'
elif [ -n "$have_taskset" ] && [ -n "$first_cpu" ]; then
  taskset -c "$first_cpu" "$bench_routines" | sed 's/^/  /'
else
  "$bench_routines" | sed 's/^/  /'
fi

# format_peak SIZE FORMAT: the largest peak of the format's runs of the new reporter at the size.
format_peak() {
  local r t list=()
  for r in "${reports[@]}"; do
    for t in $thread_counts; do list+=("${rss[$1,$2,$r,$t]:--}"); done
  done
  largest "${list[@]}"
}

t=$most_threads
echo
echo "== targets"
for n in "${ran[@]}"; do
  echo "  at $n records:"
  r=$(ratio "${seconds[$n,text,/OP,$t]}" "${seconds[$n,wc]}")
  echo "    /OP on $t threads <= 2.0 x wc -l (goal 1.0): $r -> $(verdict "$r" 2.0 1.0)"
  r=$(ratio "${seconds[$n,text,all,$t]}" "${seconds[$n,wc]}")
  echo "    all five on $t threads <= 8 x wc -l (goal 4): $r -> $(verdict "$r" 8 4)"
  if [ -n "$old_wexa" ]; then
    for k in "${reports[@]}"; do
      r=$(ratio "${seconds[$n,text,$k,1]}" "${seconds[$n,text,$k,old1]}")
      echo "    $(label_of text "$k") on 1 thread <= 1.10 x $old_commit: $r -> $(verdict "$r" 1.10)"
    done
  fi
  for k in 1 "$t"; do
    for f in csv json html; do
      limit=1.5
      [ "$f" = html ] && limit=3
      r=$(ratio "${seconds[$n,$f,all,$k]}" "${seconds[$n,text,all,$k]}")
      echo "    $f all five on $(tag_name "$k") <= $limit x text: $r -> $(verdict "$r" "$limit")"
    done
  done
  for f in "${formats[@]}"; do
    limit=20480
    [ "$f" = html ] && limit=65536
    p=$(format_peak "$n" "$f")
    echo "    peak memory of $f, any report and thread count, <= $limit KiB: $p -> $(verdict "$p" "$limit")"
  done
  if [ "$n" = "$largest_size" ]; then
    p=$(largest "${rss[$n,html,all,1]:--}" "${rss[$n,html,all,$t]:--}")
    echo "    peak memory of the page of all five <= 20480 KiB: $p -> $(verdict "$p" 20480)"
  fi
  if [ "$busy_loops" -gt 0 ]; then
    r=$(ratio "${seconds[$n,text,all,busydefault]}" "${seconds[$n,text,all,busy1]}")
    echo "    all five on the default threads during $busy_loops busy loops <= 1.0 x one thread: $r -> $(verdict "$r" 1.0)"
  fi
  for f in text csv json; do
    # Equal on every thread count, and beside the earlier reporter different only by the
    # mends (exact hundredths, the run facts' columns), as bench_compare_outputs finds.
    threads_differ=()
    others=()
    uncompared=()
    lines=0
    hundredths=0
    run_facts=0
    for k in "${reports[@]}"; do
      first=${digest[$n,$f,$k,1]}
      for tag in $thread_counts; do
        if [ "${digest[$n,$f,$k,$tag]}" != "$first" ]; then threads_differ+=("$k"); break; fi
      done
      [ -n "$old_wexa" ] || continue
      if [ -z "${compared[$n,$f,$k]:-}" ] || [ "${compare_code[$n,$f,$k]}" -gt 1 ]; then
        uncompared+=("$k")
      elif [ "${compare_code[$n,$f,$k]}" != 0 ]; then
        others+=("$k")
      else
        # "only the mends: L lines compared, H differ by the hundredths (D ..., S ...), F by ..."
        read -r l h _ _ facts <<<"$(grep -o '[0-9]\+' <<<"${compared[$n,$f,$k]}" | paste -sd' ')"
        lines=$((lines + l))
        hundredths=$((hundredths + h))
        run_facts=$((run_facts + facts))
      fi
    done
    label="$f digests equal on $thread_counts threads"
    [ -n "$old_wexa" ] &&
      label+=", and to $old_commit but for the mended hundredths and the run facts' columns"
    problems=()
    [ ${#threads_differ[@]} = 0 ] || problems+=("${threads_differ[*]} differ by thread count")
    [ ${#others[@]} = 0 ] || problems+=("${others[*]} differ from $old_commit otherwise (above)")
    if [ ${#problems[@]} != 0 ]; then
      echo "    $label: $(printf '%s; ' "${problems[@]}" | sed 's/; $//') -> MISSED"
    elif [ ${#uncompared[@]} != 0 ]; then
      echo "    $label: ${uncompared[*]} not compared with $old_commit (above) -> not measured"
    elif [ -n "$old_wexa" ]; then
      echo "    $label: met ($lines lines compared, $hundredths differ by the hundredths, $run_facts by the run facts' columns)"
    else
      echo "    $label: met"
    fi
  done
  same=yes
  for k in "${reports[@]}"; do
    for tag in $thread_counts; do [ "${digest[$n,html,$k,$tag]}" = "${digest[$n,html,$k,1]}" ] || same=; done
  done
  echo "    html digests equal on $thread_counts threads (not a target; printed above): ${same:-no}"
done
if [ -n "$wide" ]; then
  p=$(largest "${rss[$wide,html,all,1]:--}" "${rss[$wide,html,all,$t]:--}")
  echo "  peak memory of the page of all five over $wide_days days, $largest_size records, <= 20480 KiB: $p -> $(verdict "$p" 20480)"
fi
r=$(ratio "${seconds[wexo]}" "${seconds[time]:-}")
echo "  wexo -t true <= 1.0 x time -a -o F true: $r -> $(verdict "$r" 1.0)"
[ -n "$have_sa" ] || echo "  (sa is missing: apt-get install acct)"
[ -n "$gnu_time" ] || echo "  (/usr/bin/time is missing: apt-get install time; no peak memory figures)"
exit 0
