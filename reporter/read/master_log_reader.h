#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "reporter/read/log_errors.h"
#include "reporter/read/log_stream.h"
#include "reporter/read/parallel_run_reader.h"
#include "reporter/read/parsed_run.h"
#include "reporter/read/period.h"
#include "reporter/read/reading_settings.h"
#include "reporter/read/record_scanning.h"
#include "reporter/read/run_keys.h"
#include "reporter/read/run_record.h"

/// The master log, read run record by run record. It keeps the smallest and largest start
/// day of every record read over all its passes, and closes itself when destroyed. A large
/// log is parsed on several threads (parallel_run_reader), a small one on the calling thread
/// (log_stream); the records, their order, the line numbers and the errors are the same.
class master_log_reader {
 public:
  /// A reader with the settings of the machine and the environment.
  explicit master_log_reader(std::string path);
  master_log_reader(std::string path, const reading_settings& settings);
  master_log_reader(const master_log_reader&) = delete;
  master_log_reader& operator=(const master_log_reader&) = delete;

  /// Passes on from now on only the records whose start date lies in the period; the others
  /// are read and checked all the same, and count for the line numbers but not for the day
  /// span.
  void select(const report_period& period);

  /// Opens the log from its start and restarts the line count; throws fatal_error when the
  /// log cannot be opened.
  void open();
  /// Reads the next run record into current(); false at the end of the log. A line that is
  /// not a valid run record throws fatal_error with its line number, and ends the pass: the
  /// next reads find the end.
  bool read_run_record();
  void close();

  /// The keys that count_runs builds for each run.
  enum class keys_needed { program, task_and_program };
  /// Reads the rest of the pass as read_run_record does, with the same line numbers and
  /// errors, and hands each record that the period selects to `count` as the tables take it,
  /// with the keys it needs built, and its start reading, of which only the date is sure to
  /// be read. Read on this thread, a record is checked whole but only what counting needs is
  /// taken from it, so `count` gets no current(); after the pass parsed() is null and
  /// current() not to be used until the next read.
  template <keys_needed keys, typename counter>
  void count_runs(counter&& count);

  /// The record last read; a failed read leaves it as it was. Its fields are copied here on
  /// the first call after a read.
  const run_record& current() const {
    if (current_stale_) fill_current();
    return current_;
  }
  /// The record last read as the threads parsed it for the tables, its fields where the
  /// reader holds them and its keys built; null before the first record. Only for a pass
  /// read on threads (threads() not null); valid until the next read or close.
  const parsed_run* parsed() const { return parsed_; }
  /// The program name and argument string of the record last read as its line holds them,
  /// not cut to what a run_record keeps. Only for a reader on one thread (settings with
  /// threads 1); valid until the next read or close.
  std::string_view whole_program_name() const { return whole_name_; }
  std::string_view whole_argument_string() const { return whole_arguments_; }

  /// The start reading of the record last read, without its fields copied; valid until the
  /// next read or close.
  const logged_reading& start_reading() const {
    return threaded_ ? parallel_->readings_of(parsed_).start_reading
                     : direct_readings_.start_reading;
  }

  /// The threads that read this pass, whose chunks hold the parsed() runs; null when the
  /// log is read on the calling thread.
  parallel_run_reader* threads() { return threaded_ ? parallel_.get() : nullptr; }

  /// Lines read since the log was last opened; the first line is line 1.
  std::uint32_t line_count() const { return line_count_; }

  /// True once a record has been read; then first_day and last_day are its day span.
  bool any_run() const { return first_day_ <= last_day_; }
  std::uint32_t first_day() const { return first_day_; }
  std::uint32_t last_day() const { return last_day_; }

  const std::string& path() const { return path_; }

 private:
  // The next record from the threads or from the stream, counted; false at the end of the
  // pass. A line that is not a run record throws.
  bool read_from_threads();
  bool read_from_stream();
  // The next line of the stream, or null at the end of the pass; throws when reading fails.
  const char* next_stream_line() {
    const char* const line = stream_->next_buffered_line(line_copy_);
    return line != nullptr ? line : read_stream_line();
  }
  // next_stream_line when the buffer holds no whole line.
  const char* read_stream_line();
  // count_runs on this thread.
  template <keys_needed keys, typename counter>
  void count_from_stream(counter&& count);
  // Every record of a pass comes here first, in log order, whichever way it was read; a
  // record it takes counts for first_day and last_day.
  bool accept(std::uint32_t start_day);
  // Copies the record in hand into current_; the bytes it stands in are still at hand.
  void fill_current() const;

  std::string path_;
  reading_settings settings_;
  std::unique_ptr<log_stream> stream_;
  std::unique_ptr<parallel_run_reader> parallel_;
  bool threaded_ = false;
  bool pass_over_ = true;
  mutable run_record current_;
  mutable bool current_stale_ = false;
  const parsed_run* parsed_ = nullptr;
  // The record in hand when this thread read it.
  parsed_run direct_run_;
  run_readings direct_readings_;
  std::string_view whole_name_;
  std::string_view whole_arguments_;
  std::uint32_t line_count_ = 0;
  // The selected days as signed day numbers, which order the dates before 1900 too.
  std::int32_t since_day_ = INT32_MIN;
  std::int32_t until_day_ = INT32_MAX;
  std::uint32_t first_day_ = 0xffffffffu;
  std::uint32_t last_day_ = 0;
  start_days days_;
  char line_copy_[line_copy_size];
};

template <master_log_reader::keys_needed keys, typename counter>
void master_log_reader::count_runs(counter&& count) {
  if (current_stale_) fill_current();
  parsed_ = nullptr;
  if (!pass_over_) {
    if (threaded_) {
      while (read_from_threads()) count(*parsed_, parallel_->readings_of(parsed_).start_reading);
    } else {
      count_from_stream<keys>(count);
    }
  }
  parsed_ = nullptr;
  current_stale_ = false;
}

// The fields stay in the stream's buffer while `count` takes them. The scans and the count
// are compiled into the loop, whose calls would cost as much as the work.
template <master_log_reader::keys_needed keys, typename counter>
[[gnu::flatten]] void master_log_reader::count_from_stream(counter&& count) {
  constexpr bool tasks = keys == keys_needed::task_and_program;
  while (const char* const line = next_stream_line()) {
    ++line_count_;
    run_record_parts parts;
    if (!scan_run_record_to_count(line, parts, tasks)) {
      pass_over_ = true;
      throw_invalid_data("WEXO.UTG", line_count_);
    }
    const std::uint32_t start_day = days_.of(parts.start_reading);
    if (!accept(start_day)) continue;
    parsed_run run = parsed_run_from<tasks>(parts, start_day);
    if constexpr (tasks) {
      run.keys = make_run_keys(run.program_name, run.program_name_length, run.argument_string(),
                               run.argument_length);
    } else {
      make_program_keys(run.program_name, run.program_name_length, run.keys);
    }
    count(static_cast<const parsed_run&>(run),
          static_cast<const logged_reading&>(parts.start_reading));
  }
}
