#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/random_source.h"
#include "common/clock_reading.h"

/// One timed command: its two readings and what ran.
struct generated_run {
  clock_reading start;
  clock_reading end;
  std::size_t program = 0;   ///< index into workload::program_names
  std::size_t argument = 0;  ///< index into workload::argument_strings
};

/// One day on which the machine ran commands, with its power records.
struct generated_day {
  clock_reading power_on;
  bool rebooted = false;  ///< a second "on" during the day, with no "off" before it
  clock_reading reboot;
  bool off_logged = true;  ///< false: switched off without an "off" record
  clock_reading power_off;
  std::vector<generated_run> runs;
};

/// Days from 1 January 1988 to 31 December 2026, the span of the bench's logs.
inline constexpr std::int64_t usual_day_total = 14245;

/// A seeded stream of days that ends on 31 December 2026, by default from 1 January 1988,
/// and holds a given number of runs in all, spread evenly over the days; the same seed and
/// number of days give the same stream.
class workload {
 public:
  workload(std::uint64_t run_count, std::uint64_t seed, std::int64_t day_total = usual_day_total);

  const std::vector<std::string>& program_names() const { return program_names_; }
  const std::vector<std::string>& argument_strings() const { return argument_strings_; }

  /// Fills the next day that has runs; false when every run has been given.
  bool next_day(generated_day& day);

 private:
  std::int64_t draw_elapsed_hundredths();
  const zipf_table& table_of_size(std::size_t size);

  random_source random_;
  std::uint64_t run_count_;
  std::vector<std::string> program_names_;
  std::vector<std::string> argument_strings_;
  std::vector<std::vector<std::size_t>> program_arguments_;  ///< each program's usual arguments
  zipf_table program_choice_;
  std::map<std::size_t, zipf_table> tables_;
  std::int64_t first_day_;  ///< days since 1970 of the first day
  std::int64_t day_total_;  ///< days from the first day to 31 December 2026
  std::int64_t next_day_index_ = 0;
};
