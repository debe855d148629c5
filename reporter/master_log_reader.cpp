#include "reporter/master_log_reader.h"

#include <cstring>
#include <utility>

#include "reporter/calendar.h"
#include "reporter/log_errors.h"
#include "reporter/record_scanning.h"

static_assert(scan_room <= room_after_line, "the scanners look past the end of a line");

namespace {

// Copies a field into a record's buffer, cut to what the buffer holds. The copy goes in
// blocks of 16 bytes, which may take up to 15 bytes past the field from the room after the
// line and write them into the buffer behind the copy's zero byte.
template <std::size_t capacity>
void copy_cut(const char* field, std::size_t length, char (&into)[capacity]) {
  static_assert(capacity % 16 == 0 && room_after_line >= 15);
  const std::size_t kept = length < capacity ? length : capacity - 1;
  for (std::size_t done = 0; done < kept; done += 16) std::memcpy(into + done, field + done, 16);
  into[kept] = '\0';
}

}  // namespace

master_log_reader::master_log_reader(std::string path)
    : path_(std::move(path)), stream_(std::make_unique<log_stream>()) {}

void master_log_reader::open() {
  if (!stream_->open(path_)) throw_cannot_open(path_);
  line_count_ = 0;
}

void master_log_reader::close() { stream_->close(); }

// Nothing is stored from a line until the whole of it has been found valid.
bool master_log_reader::read_run_record() {
  const char* const line = stream_->next_line(line_copy_);
  if (line == nullptr) {
    if (stream_->failed()) throw_cannot_read(path_);
    return false;
  }
  ++line_count_;

  run_record_parts parts;
  if (!scan_run_record(line, parts)) throw_invalid_data("WEXO.UTG", line_count_);
  current_.start_reading = parts.start_reading;
  current_.end_reading = parts.end_reading;
  current_.elapsed = parts.elapsed;
  copy_cut(parts.program_name, parts.program_name_length, current_.program_name);
  copy_cut(parts.argument_string, parts.argument_string_length, current_.argument_string);

  const std::uint32_t day = start_day_number(parts.start_reading);
  first_day_ = min_day(first_day_, day);
  last_day_ = max_day(last_day_, day);
  return true;
}

std::uint32_t master_log_reader::start_day_number(const logged_reading& start) {
  if (!last_start_known_ || start.day != last_start_date_.day ||
      start.month != last_start_date_.month || start.year != last_start_date_.year) {
    last_start_date_ = start;
    last_start_day_ = day_number(start.month, start.day, start.year);
    last_start_known_ = true;
  }
  return last_start_day_;
}
