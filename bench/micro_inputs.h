#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Realistic inputs for the routines' timings, taken from the bench's generated log: the
/// first days of a log of a million runs, as the reporter meets them.
struct micro_inputs {
  /// The log's bytes, each line ending in a line feed, then 512 zero bytes of room.
  std::string log;
  /// The same lines, each ending in a zero byte instead, as the reader hands them to the
  /// scanners, then the same room.
  std::string lines;
  std::vector<std::size_t> line_starts;     ///< where each line begins, in both
  std::vector<std::size_t> end_readings;    ///< where each line's end reading begins
  std::vector<std::size_t> elapsed;         ///< where each line's elapsed seconds begin
  std::vector<std::size_t> program_names;   ///< where each name field begins
  std::vector<std::size_t> argument_texts;  ///< where each argument field begins

  /// The same elapsed seconds in the forms that other writers use ("%.1f", "%.3f", "%g" and
  /// whole numbers), each ending in a zero byte, then the room.
  std::string other_elapsed;
  std::vector<std::size_t> other_elapsed_starts;

  std::vector<double> shares;         ///< each run's share of its day's seconds, in percent
  std::vector<double> durations;      ///< each run's seconds, each day's and each program's
  std::vector<int> two_digit_fields;  ///< minutes, seconds and hundredths of the readings
};

/// The inputs of the days that hold the first `runs` runs or more.
micro_inputs make_micro_inputs(std::size_t runs, std::uint64_t seed);
