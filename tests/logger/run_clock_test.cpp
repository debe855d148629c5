/*
 * Builds pairs of clock readings and checks that run_seconds takes the length of a run from the
 * steady nanoseconds alone.
 */
#include "logger/run_clock.h"

#include <gtest/gtest.h>

namespace {

run_reading steady_at(std::int64_t nanoseconds, int wall_hours) {
  run_reading reading;
  reading.wall.hours = static_cast<std::uint8_t>(wall_hours);
  reading.steady_nanoseconds = nanoseconds;
  return reading;
}

// Time is cut, not rounded: 9,999,999 ns gives 0.0 and 10,000,000 ns gives 0.01. An end before its
// start gives 0.0, not a negative time.
TEST(run_clock, runs_are_timed_by_the_steady_clock_cut_to_hundredths) {
  const struct {
    std::int64_t start, end;
    double seconds;
  } cases[] = {
      {1'000, 1'000, 0.0},
      {0, 9'999'999, 0.0},
      {0, 10'000'000, 0.01},
      {5'000'000, 15'000'000, 0.01},
      {123'000'000'000, 123'999'999'999, 0.99},
      {0, 457'750'000'000, 457.75},
      {-3'000'000'000, 7'200'000'000'000, 7203.0},
      {2'000'000'000, 1'000'000'000, 0.0},
  };
  for (const auto& c : cases) {
    // The wall clock jumps an hour back in between: it does not count.
    EXPECT_EQ(run_seconds(steady_at(c.start, 3), steady_at(c.end, 2)), c.seconds)
        << c.start << " to " << c.end;
  }
}

}  // namespace
