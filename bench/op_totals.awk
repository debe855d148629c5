# Per-program totals of a master log, what a user would write instead of wexa /OP: runs and
# seconds of each program name (letter case folded), each one's share, and the total.
{
  rest = substr($0, index($0, "| ") + 2)
  seconds = rest + 0
  name = substr(rest, index(rest, "{[") + 2)
  name = substr(name, 1, index(name, "]}") - 1)
  key = tolower(name)
  if (!(key in runs)) shown[key] = name
  runs[key]++
  active[key] += seconds
  total += seconds
}
END {
  for (key in runs) {
    printf "\t%s twas executed %d time%s for %.2f seconds, or %.3f%% of total usage\n",
           shown[key], runs[key], runs[key] == 1 ? "" : "s", active[key],
           total != 0 ? active[key] * 100 / total : 0
  }
  printf "\n\tTotal time %.2f\n", total
}
