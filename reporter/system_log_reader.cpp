#include "reporter/system_log_reader.h"

#include <utility>

#include "reporter/log_errors.h"
#include "reporter/record_scanning.h"

system_log_reader::system_log_reader(std::string path)
    : path_(std::move(path)), stream_(std::make_unique<log_stream>()) {}

void system_log_reader::open() {
  if (!stream_->open(path_)) throw_cannot_open(path_);
  line_count_ = 0;
}

void system_log_reader::close() { stream_->close(); }

power_event system_log_reader::read_power_record() {
  const char* const line = stream_->next_line(line_copy_);
  if (line == nullptr) {
    if (stream_->failed()) throw_cannot_read(path_);
    return power_event::end;
  }
  ++line_count_;

  // Each test stops at the zero byte that ends the text.
  power_event kind;
  if (line[0] == 'o' && line[1] == 'f' && line[2] == 'f') {
    kind = power_event::off;
  } else if (line[0] == 'o' && line[1] == 'n' && line[2] == ' ') {
    kind = power_event::on;
  } else {
    throw_invalid_data("SYSUSAGE.UTG", line_count_);
  }
  // A repeated kind is passed over unread, so one power-on period is never passed on twice.
  if (kind == last_passed_) return power_event::repeated;

  // The reading begins after the first four characters, or at the end of a shorter line.
  const char* at = line;
  while (at < line + 4 && *at != '\0') ++at;
  logged_reading reading;
  if (!scan_reading(at, reading)) throw_invalid_data("SYSUSAGE.UTG", line_count_);
  last_passed_ = kind;
  (kind == power_event::on ? on_reading_ : off_reading_) = reading;
  return kind;
}
