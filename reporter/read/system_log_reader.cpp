/*
 * Turns the lines of a log into power events, one per call: lines that yield no event are skipped
 * and counted, or end the pass with an exception when skipping is off.
 */
#include "reporter/read/system_log_reader.h"

#include <utility>

#include "reporter/read/log_errors.h"
#include "reporter/read/power_line.h"

system_log_reader::system_log_reader(std::string path, const reading_settings& settings)
    : path_(std::move(path)),
      stream_(std::make_unique<log_stream>(settings.unfinished_line_pauses)) {}

void system_log_reader::open() {
  if (!stream_->open(path_)) throw_cannot_open(path_, stream_->open_failure());
  line_count_ = 0;
  skipped_lines_ = 0;
  in_long_line_ = long_line_counted_ = false;
}

void system_log_reader::close() { stream_->close(); }

power_event system_log_reader::read_power_record() {
  while (true) {
    const char* const line = stream_->next_line(line_copy_);
    if (line == nullptr) {
      // Null stands for a failed read as well as the end, so failure is ruled out first.
      if (stream_->failed()) throw_cannot_read(path_);
      return power_event::end;
    }
    ++line_count_;
    // A line of the file begins here unless the line before was a piece of it.
    if (!in_long_line_) long_line_counted_ = false;
    // Updated only after the test above, which needs the previous line's state.
    in_long_line_ = stream_->last_was_piece();

    // Kept local so that a rejected line leaves on_reading_ and off_reading_ untouched.
    logged_reading reading;
    switch (read_power_line(line, last_passed_, reading)) {
      case power_line_kind::on:
        on_reading_ = reading;
        last_passed_ = power_line_kind::on;
        return power_event::on;
      case power_line_kind::off:
        off_reading_ = reading;
        last_passed_ = power_line_kind::off;
        return power_event::off;
      case power_line_kind::repeated: return power_event::repeated;
      case power_line_kind::not_power:
      case power_line_kind::bad_reading: break;
    }
    if (!skip_invalid_) throw_invalid_data("SYSUSAGE.UTG", line_count_);
    // A long line invalid in all of three pieces adds 3 to line_count_ but 1 here.
    if (!long_line_counted_) ++skipped_lines_;
    long_line_counted_ = true;
  }
}
