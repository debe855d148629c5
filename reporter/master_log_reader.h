#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reporter/log_stream.h"
#include "reporter/run_record.h"

/// The master log, read run record by run record. It keeps the smallest and largest start
/// day of every record read over all its passes, and closes itself when destroyed.
class master_log_reader {
 public:
  explicit master_log_reader(std::string path);
  master_log_reader(const master_log_reader&) = delete;
  master_log_reader& operator=(const master_log_reader&) = delete;

  /// Opens the log from its start and restarts the line count; throws fatal_error when the
  /// log cannot be opened.
  void open();
  /// Reads the next run record into current(); false at the end of the log. A line that is
  /// not a valid run record throws fatal_error with its line number.
  bool read_run_record();
  void close();

  /// The record last read; a failed read leaves it as it was.
  const run_record& current() const { return current_; }
  /// Lines read since the log was last opened; the first line is line 1.
  std::uint32_t line_count() const { return line_count_; }

  /// True once a record has been read; then first_day and last_day are its day span.
  bool any_run() const { return first_day_ <= last_day_; }
  std::uint32_t first_day() const { return first_day_; }
  std::uint32_t last_day() const { return last_day_; }

  const std::string& path() const { return path_; }

 private:
  // The day number of a run's start; runs come in long stretches of one day, so the last
  // date is remembered with its number.
  std::uint32_t start_day_number(const logged_reading& start);

  std::string path_;
  std::unique_ptr<log_stream> stream_;
  run_record current_;
  std::uint32_t line_count_ = 0;
  std::uint32_t first_day_ = 0xffffffffu;
  std::uint32_t last_day_ = 0;
  logged_reading last_start_date_;
  std::uint32_t last_start_day_ = 0;
  bool last_start_known_ = false;
  char line_copy_[line_copy_size];
};
