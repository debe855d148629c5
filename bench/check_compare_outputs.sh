#!/usr/bin/env bash
# Checks bench_compare_outputs on planted differences: small pairs of outputs, each with the
# exit code it must give (0: only the mends; 1: another difference). With DIR, also plants
# differences in DIR/new.FORMAT.all, beside DIR/old.FORMAT.all (all five as text, csv or
# json, by ccfbeee and by today's reporter on one thread, saved by hand): a figure two
# hundredths up, a line dropped, a word changed.
# Not part of ctest: run by hand, bench/check_compare_outputs.sh TOOL [DIR].
set -u
tool=${1:?usage: check_compare_outputs.sh TOOL [DIR]}
saved=${2:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/compare-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# expect CODE FORMAT NAME OLD NEW: OLD and NEW are the outputs' texts (with backslash escapes).
expect() {
  local want=$1 format=$2 name=$3 got
  printf '%b' "$4" >"$work/old"
  printf '%b' "$5" >"$work/new"
  "$tool" "$format" "$work/old" "$work/new" >"$work/said" 2>&1
  got=$?
  if [ "$got" = "$want" ]; then
    echo "ok    $format: $name: $(head -1 "$work/said")"
  else
    echo "FAIL  $format: $name: exit $got, not $want"
    sed 's/^/      /' "$work/said"
    failures=$((failures + 1))
  fi
}

# A line of /OP with the duration and the share given.
line() { printf '\\tcat twas executed 23602 times for %s, or %s%% of total usage\\n' "$1" "$2"; }
expect 0 text "the same" "$(line 2446:25:34.21 2.414)" "$(line 2446:25:34.21 2.414)"
expect 0 text "a duration a hundredth up" "$(line 2446:25:34.21 2.414)" "$(line 2446:25:34.22 2.414)"
expect 0 text "a duration a hundredth down" "$(line 2446:25:34.21 2.414)" "$(line 2446:25:34.20 2.414)"
expect 1 text "a duration two hundredths up" "$(line 2446:25:34.21 2.414)" "$(line 2446:25:34.23 2.414)"
expect 0 text "a carry into the hours" "$(line 0:59:59.99 2.414)" "$(line 1:00:00.00 2.414)"
expect 1 text "a carry that skips a hundredth" "$(line 0:59:59.98 2.414)" "$(line 1:00:00.00 2.414)"
expect 0 text "a negative time, a hundredth nearer zero" "$(line 0:-07:-50.64 2.414)" "$(line 0:-07:-50.65 2.414)"
expect 0 text "a negative time off a whole second (-1807.00 against -1806.99)" \
  "$(line 0:-30:-06.00 2.414)" "$(line 0:-30:-06.01 2.414)"
expect 1 text "a negative time two hundredths apart" "$(line 0:-07:-50.64 2.414)" "$(line 0:-07:-50.66 2.414)"
expect 0 text "just below zero and zero (-0.01 against 0.00)" "$(line 0:00:00.99 2.414)" "$(line 0:00:00.00 2.414)"
expect 1 text "a sign lost (-1.00 against 1.00)" "$(line 0:00:-01.00 2.414)" "$(line 0:00:01.00 2.414)"
expect 0 text "a share one unit up" "$(line 2446:25:34.21 2.414)" "$(line 2446:25:34.21 2.415)"
expect 1 text "a share two units up" "$(line 2446:25:34.21 2.414)" "$(line 2446:25:34.21 2.416)"
expect 1 text "a share with another number of decimals" "$(line 2446:25:34.21 2.414)" "$(line 2446:25:34.21 2.41)"
expect 1 text "a count one up" "$(line 2446:25:34.21 2.414)" \
  '\tcat twas executed 23603 times for 2446:25:34.21, or 2.414% of total usage\n'
expect 1 text "a word changed" "$(line 2446:25:34.21 2.414)" \
  '\tcat was executed 23602 times for 2446:25:34.21, or 2.414% of total usage\n'
expect 1 text "a date one day on" '\tSystem usage on 3 January 1988 was 11:25:39.09\n' \
  '\tSystem usage on 4 January 1988 was 11:25:39.09\n'
expect 1 text "a number inside a name" '\tcalc1.50% 0:00:01.00\n' '\tcalc1.51% 0:00:01.00\n'
expect 1 text "a line dropped" 'a\nb\nc\n' 'a\nc\n'
expect 1 text "a line added at the end" 'a\nb\n' 'a\nb\nc\n'
expect 1 text "two lines swapped" 'a\nb\n' 'b\na\n'
expect 1 text "the last line feed missing" 'a\nb\n' 'a\nb'

csv_old='report,date,program,arguments,runs,seconds,share\n'
csv_new='report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,max_rss_kib\n'
expect 0 csv "the run facts' columns, empty and filled" \
  "${csv_old}OP,,cat,,3,578028.36,0.158\nOT,,cc,\"-o a,b \"\"x\"\"\",1,2.00,0.001\n" \
  "${csv_new}OP,,cat,,3,578028.36,0.158,,,,\nOT,,cc,\"-o a,b \"\"x\"\"\",1,2.00,0.001,1,0.50,0.10,2048\n"
expect 0 csv "seconds a hundredth and a share a unit apart" "${csv_old}OP,,cat,,3,578028.36,0.158\n" \
  "${csv_new}OP,,cat,,3,578028.37,0.157,,,,\n"
expect 1 csv "seconds two hundredths apart" "${csv_old}OP,,cat,,3,578028.36,0.158\n" \
  "${csv_new}OP,,cat,,3,578028.38,0.158,,,,\n"
expect 1 csv "runs one apart" "${csv_old}OP,,cat,,3,578028.36,0.158\n" "${csv_new}OP,,cat,,4,578028.36,0.158,,,,\n"
expect 1 csv "an argument changed inside quotes" "${csv_old}OT,,cc,\"a,b\",1,2.00,0.001\n" \
  "${csv_new}OT,,cc,\"a,c\",1,2.00,0.001,,,,\n"
expect 1 csv "a column not of the run facts" "${csv_old}OP,,cat,,3,578028.36,0.158\n" \
  "${csv_new%\\n},notes\nOP,,cat,,3,578028.36,0.158,,,,,x\n"
expect 1 csv "a row with a field too few" "${csv_old}OP,,cat,,3,578028.36,0.158\n" "${csv_new}OP,,cat,,3,578028.36,0.158,,,\n"

json_old='{"report":"OP","date":null,"program":"cat","arguments":null,"runs":3,"seconds":578028.36,"share":0.158}\n'
json_facts=',"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}\n'
json_new="${json_old%\}\\n}${json_facts}"
expect 0 json "the run facts' keys" "$json_old" "$json_new"
expect 0 json "seconds a hundredth apart" "$json_old" "${json_new/578028.36/578028.35}"
expect 1 json "seconds two hundredths apart" "$json_old" "${json_new/578028.36/578028.34}"
expect 1 json "a share turned null" "$json_old" "${json_new/0.158/null}"
expect 1 json "a program renamed" "$json_old" "${json_new/\"cat\"/\"cut\"}"
expect 1 json "a key not of the run facts" "$json_old" "${json_new/\"failures\"/\"notes\":1,\"failures\"}"

# Differences planted in the saved outputs: a figure two hundredths up in a middle line, a
# line dropped, a word changed.
if [ -n "$saved" ]; then
  for format in text csv json; do
    old=$saved/old.$format.all
    new=$saved/new.$format.all
    if [ ! -f "$old" ] || [ ! -f "$new" ]; then continue; fi
    middle=$(($(wc -l <"$new") / 2))
    for plant in hundredths dropped word; do
      case $plant in
        hundredths)
          # The first figure with two decimals in or after the middle line, two hundredths up.
          awk -v from="$middle" 'NR >= from && !done && match($0, /[0-9]+\.[0-9][0-9]([^0-9]|$)/) {
              head = substr($0, 1, RSTART - 1); figure = substr($0, RSTART, RLENGTH)
              digits = figure; sub(/[^0-9]$/, "", digits); tail = substr(figure, length(digits) + 1)
              split(digits, part, "."); cents = part[1] * 100 + part[2] + 2
              whole = sprintf("%0" length(part[1]) "d", int(cents / 100))
              $0 = head whole sprintf(".%02d", cents % 100) tail substr($0, RSTART + RLENGTH)
              done = 1 } { print }' "$new" >"$work/planted" ;;
        dropped) sed "${middle}d" "$new" >"$work/planted" ;;
        word) sed "${middle}s/[a-z][a-z]*/X&/" "$new" >"$work/planted" ;;
      esac
      "$tool" "$format" "$old" "$work/planted" >"$work/said" 2>&1
      got=$?
      if [ "$got" = 1 ]; then
        echo "ok    $format, saved all five, $plant: $(head -1 "$work/said")"
      else
        echo "FAIL  $format, saved all five, $plant: exit $got, not 1"
        failures=$((failures + 1))
      fi
    done
  done
fi

echo "$failures failed"
[ "$failures" = 0 ]
