#pragma once

#include <cstdint>

#include "common/clock_reading.h"

/// The clocks at one end of a run: the local wall-clock time that the run report and the
/// record show, and the steady clock that times the run.
struct run_reading {
  clock_reading wall;
  std::int64_t steady_nanoseconds = 0;
};

/// Reads the wall clock, then the steady clock.
run_reading take_run_reading();

/// The seconds from start to end on the steady clock, cut to hundredths; a change of the
/// wall clock in between (summer time, a clock set) does not count.
double run_seconds(const run_reading& start, const run_reading& end);
