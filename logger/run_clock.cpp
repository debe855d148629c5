/*
 * Reads the clocks at each end of a run and computes its length.
 */
#include "logger/run_clock.h"

#include "common/host.h"

run_reading take_run_reading() {
  run_reading reading;
  reading.wall = host::read_clock();
  reading.steady_nanoseconds = host::steady_nanoseconds();
  return reading;
}

double run_seconds(const run_reading& start, const run_reading& end) {
  const std::int64_t nanoseconds = end.steady_nanoseconds - start.steady_nanoseconds;
  // Integer division cuts, not rounds: 1,239,000,000 ns gives 123, so 1.23 seconds.
  const std::int64_t hundredths = nanoseconds > 0 ? nanoseconds / 10'000'000 : 0;
  return static_cast<double>(hundredths) / 100.0;
}
