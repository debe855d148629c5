#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "reporter/read/logged_reading.h"
#include "reporter/read/record_scanning.h"
#include "reporter/read/run_keys.h"
#include "reporter/read/run_record.h"

/// The longest program name and argument string that a run record keeps.
inline constexpr std::size_t kept_name_length = sizeof run_record::program_name - 1;
inline constexpr std::size_t kept_argument_length = sizeof run_record::argument_string - 1;

/// A run record as a worker found it in its line, in one cache line: what the tables need to
/// count it, with its keys built, and the day number of its start. The fields stay in the
/// line, cut to what a run_record keeps, and hold no zero byte; 16 bytes may be read from the
/// start of each, and 15 past its end, from the line or the room after it. The readings are
/// kept apart (run_readings).
struct alignas(64) parsed_run {
  run_keys keys;
  std::int64_t elapsed;  ///< in hundredths of a second
  const char* program_name;
  std::uint32_t start_day;
  std::uint16_t argument_offset;  ///< from the program name to the argument string
  std::uint8_t program_name_length;
  std::uint8_t argument_length;

  const char* argument_string() const { return program_name + argument_offset; }
};
static_assert(sizeof(parsed_run) == 64);

/// A run record's parts as the tables take them, the fields cut to what a run_record keeps
/// and the argument string left out unless `arguments`; the keys are left to be built.
template <bool arguments = true>
inline parsed_run parsed_run_from(const run_record_parts& parts, std::uint32_t start_day) {
  parsed_run run;
  run.elapsed = parts.elapsed;
  run.program_name = parts.program_name;
  run.start_day = start_day;
  run.program_name_length = static_cast<std::uint8_t>(
      parts.program_name_length < kept_name_length ? parts.program_name_length : kept_name_length);
  run.argument_offset =
      arguments ? static_cast<std::uint16_t>(parts.argument_string - parts.program_name) : 0;
  run.argument_length =
      arguments ? static_cast<std::uint8_t>(parts.argument_string_length < kept_argument_length
                                                ? parts.argument_string_length
                                                : kept_argument_length)
                : 0;
  return run;
}

/// Copies a field of a parsed run into a buffer that holds it and ends it with a zero byte.
/// The copy goes in blocks of 16 bytes, which may read up to 15 bytes past the field and
/// write them into the buffer behind the zero byte.
template <std::size_t capacity>
void copy_field(const char* field, std::size_t length, char (&into)[capacity]) {
  static_assert(capacity % 16 == 0);
  for (std::size_t done = 0; done < length; done += 16) std::memcpy(into + done, field + done, 16);
  into[length] = '\0';
}

/// The two readings of a parsed run.
struct run_readings {
  logged_reading start_reading;
  logged_reading end_reading;
};

/// Day numbers of the runs' start dates. Runs come in long stretches of one day, so the last
/// date is remembered with its number.
class start_days {
 public:
  std::uint32_t of(const logged_reading& start) {
    if (!known_ || start.day != last_.day || start.month != last_.month ||
        start.year != last_.year) {
      remember(start);
    }
    return last_day_;
  }

 private:
  void remember(const logged_reading& start);

  logged_reading last_;
  std::uint32_t last_day_ = 0;
  bool known_ = false;
};
