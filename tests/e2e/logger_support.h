#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/process_runner.h"

// The logger runs under a clock that starts at a given local time and moves on by a fixed
// step, so its output and records are known to the byte. The fake clock moves at each
// sample of any clock, and each reading of a run samples two, the wall clock and then the
// steady clock (libfaketime fakes both alike): so it moves by half the step at each sample,
// and the step from one reading to the next is the whole step on both clocks.
inline constexpr char fake_clock_library[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

/// Whether the fake clock can be preloaded into the programs: not into those of a cross build,
/// which the library is not built for.
inline bool fake_clock_available() {
  return !programs_emulated() && std::filesystem::exists(fake_clock_library);
}

/// Why a test that needs the fake clock is skipped where the programs run under an emulator:
/// the library there would be preloaded into the emulator, whose own clock readings move it.
inline constexpr char no_fake_clock_when_emulated[] =
    "no libfaketime for the emulated target, so the logger's clock readings are not known";

/// Options for a logger run with WEXO set to `log_directory` and a clock that starts at
/// `start` ("1988-03-14 09:15:02", local time in `zone`) and moves by `step_seconds` from
/// one reading to the next. A power record takes one reading: the start. The run record is
/// the classic one alone (WEXO_RECORD=classic), whose bytes the fake clock fixes; the run
/// facts, whose CPU and memory figures no fake clock fixes, are for tests that unset it.
inline process_options fake_clock_options(const std::string& log_directory,
                                          const std::string& start, const std::string& step,
                                          const std::string& zone = "UTC") {
  // Halving a binary number is exact, so two half steps add up to the step's own value.
  char half_step[64];
  std::snprintf(half_step, sizeof half_step, "%.17g", std::strtod(step.c_str(), nullptr) / 2);
  process_options options;
  options.environment["WEXO"] = log_directory;
  options.environment["TZ"] = zone;
  options.environment["FAKETIME"] = "@" + start + " i" + half_step;
  options.environment["LD_PRELOAD"] = fake_clock_library;
  options.environment["WEXO_RECORD"] = "classic";
  // The sanitizer build must accept a preloaded library ahead of its own runtime.
  options.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=1";
  return options;
}
