#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reporter/read/log_stream.h"
#include "reporter/read/logged_reading.h"
#include "reporter/read/power_line.h"
#include "reporter/read/reading_settings.h"

/// What the system log reader found on its next line.
enum class power_event {
  on,        ///< an "on" record, passed on: on_reading() holds it
  off,       ///< an "off" record, passed on: off_reading() holds it
  repeated,  ///< a record of the same kind as the one passed on before it, passed over
  end,       ///< the end of the log
};

/// The system log, read power record by power record. Closes itself when destroyed.
class system_log_reader {
 public:
  /// A reader with the settings' pauses for the rest of a last line.
  explicit system_log_reader(std::string path, const reading_settings& settings = {});
  system_log_reader(const system_log_reader&) = delete;
  system_log_reader& operator=(const system_log_reader&) = delete;

  /// Opens the log from its start; throws fatal_error when it cannot be opened.
  void open();
  /// Reads the next line. A line that is not a valid power record throws fatal_error with
  /// its line number, or is counted and passed over once skip_invalid_lines was called.
  power_event read_power_record();
  void skip_invalid_lines() { skip_invalid_ = true; }
  void close();

  /// Readings of the latest "on" and the latest "off" passed on.
  const logged_reading& on_reading() const { return on_reading_; }
  const logged_reading& off_reading() const { return off_reading_; }
  std::uint32_t line_count() const { return line_count_; }
  /// The invalid lines passed over since the log was opened, counted as lines of the file
  /// (a long line once, however many of its pieces are invalid).
  std::uint32_t skipped_lines() const { return skipped_lines_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::unique_ptr<log_stream> stream_;
  logged_reading on_reading_;
  logged_reading off_reading_;
  power_line_kind last_passed_ = power_line_kind::repeated;  // repeated: none passed on yet
  std::uint32_t line_count_ = 0;
  bool skip_invalid_ = false;
  std::uint32_t skipped_lines_ = 0;
  bool in_long_line_ = false;       // the line read last was a piece that the next one goes on
  bool long_line_counted_ = false;  // that line of the file is counted as skipped
  char line_copy_[line_copy_size];
};
