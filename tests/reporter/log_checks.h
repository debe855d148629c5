#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/fatal_error.h"
#include "reporter/logged_reading.h"

// Checks shared by the tests of the log readers and the tables.

/// A reading as "year month day hours:minutes:seconds.hundredths", the numbers as read.
inline std::string text_of(const logged_reading& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%d %d %d %d:%d:%d.%d", r.year, r.month, r.day, r.hours,
                r.minutes, r.seconds, r.hundredths);
  return text;
}

/// Runs the call and returns the message and exit code of the fatal error it ends with;
/// {"no fatal error", 0} when it ends without one.
template <typename call>
std::pair<std::string, int> fatal_of(call&& body) {
  try {
    body();
  } catch (const fatal_error& error) {
    return {error.what(), error.exit_code()};
  }
  return {"no fatal error", 0};
}

/// File descriptors the process holds open, or -1 where the system does not list them.
inline int open_descriptors() {
#if defined(__linux__)
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  return error ? -1 : count;
#else
  return -1;
#endif
}

/// Logs of bytes of every value, zero bytes and line feeds among them, in lines of any
/// length; each begins with a valid run record or power record.
inline std::vector<std::string> binary_logs() {
  std::vector<std::string> logs;
  std::uint32_t state = 12345;
  for (int round = 0; round < 200; ++round) {
    std::string bytes =
        round % 2 == 0
            ? "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 400.00 {[EDIT]} {[REPORT.TXT]}"
            : "on  88 1 4 8:0:0.0 ";
    const std::size_t length = 1 + (state % 900);
    for (std::size_t i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      bytes += static_cast<char>(state >> 24);
    }
    logs.push_back(bytes);
  }
  return logs;
}
