#pragma once

#include <filesystem>
#include <string>

#include "support/process_runner.h"

// The logger runs under a clock that starts at a given local time and moves on by a fixed
// step at each reading, so its output and records are known to the byte.
inline constexpr char fake_clock_library[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

inline bool fake_clock_available() { return std::filesystem::exists(fake_clock_library); }

/// Options for a logger run with WEXO set to `log_directory` and a clock that starts at
/// `start` ("1988-03-14 09:15:02") and moves by `step_seconds` at each reading.
inline process_options fake_clock_options(const std::string& log_directory,
                                          const std::string& start, const std::string& step) {
  process_options options;
  options.environment["WEXO"] = log_directory;
  options.environment["TZ"] = "UTC";
  options.environment["FAKETIME"] = "@" + start + " i" + step;
  options.environment["LD_PRELOAD"] = fake_clock_library;
  // The sanitizer build must accept a preloaded library ahead of its own runtime.
  options.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=1";
  return options;
}
