#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

/// One hand-written routine beside the standard-library way of doing its job, timed on the
/// same inputs.
struct routine_comparison {
  const char* routine;      ///< the reporter's routine
  const char* counterpart;  ///< what the standard library offers instead
  const char* inputs;       ///< what it was timed on
  double routine_ns = 0;    ///< nanoseconds per input
  double counterpart_ns = 0;
  std::uint64_t routine_made = 0;      ///< what a pass made of every result, the same for both
  std::uint64_t counterpart_made = 0;  ///< when they give the same results
};

/// Passes over the inputs of which the fastest is taken.
inline constexpr int timing_passes = 41;

/// Nanoseconds per input of the fastest of timing_passes calls of `pass`, which goes over
/// `inputs` inputs and returns a value made from every result, so that none is left out;
/// that value is kept in `made`.
template <class Pass>
double fastest_ns_per_input(std::uint64_t& made, std::size_t inputs, Pass pass) {
  double best = 1e300;
  for (int i = 0; i < timing_passes; ++i) {
    const auto begin = std::chrono::steady_clock::now();
    made = pass();
    const auto end = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(end - begin).count();
    best = std::min(best, ns / static_cast<double>(inputs));
  }
  return best;
}

/// Prints one comparison as a row: times, the routine's time over the counterpart's, and
/// whether both gave the same results.
inline void print_comparison(const routine_comparison& c) {
  std::printf("%-34s %-34s %-36s %7.2f %7.2f %6.2f %s\n", c.routine, c.counterpart, c.inputs,
              c.routine_ns, c.counterpart_ns, c.routine_ns / c.counterpart_ns,
              c.routine_made == c.counterpart_made ? "same" : "DIFFER");
}
