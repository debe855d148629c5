// bench_routines [RUNS [SEED]]: times each of the reporter's hand-written routines against
// the standard library's way of doing the same job, on the records of the first days of the
// bench's log that hold RUNS runs (default 4096, about 350 KB of log, which stays in the
// cache as the reader's chunks do). Prints nanoseconds per input, the fastest of 41 passes,
// the routine's time over the standard library's (below 1 the routine wins), and whether the
// two gave the same results.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/micro_inputs.h"
#include "bench/micro_routines.h"

int main(int argc, char** argv) {
  const std::size_t runs = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 4096;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1988;
  if (runs == 0) {
    std::fprintf(stderr, "usage: bench_routines [RUNS [SEED]]\n");
    return 1;
  }
  const micro_inputs inputs = make_micro_inputs(runs, seed);
  std::vector<routine_comparison> comparisons;
  compare_scanning(inputs, comparisons);
  compare_number_text(inputs, comparisons);

  std::printf("%zu run records, %zu bytes; ns per input, fastest of %d passes\n",
              inputs.line_starts.size(), inputs.log.size() - 512, timing_passes);
  std::printf("%-34s %-34s %-36s %7s %7s %6s %s\n", "routine", "standard library", "inputs",
              "routine", "std", "ratio", "results");
  for (const routine_comparison& c : comparisons) print_comparison(c);
  return 0;
}
