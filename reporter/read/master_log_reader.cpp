#include "reporter/read/master_log_reader.h"

#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "reporter/count/calendar.h"
#include "reporter/read/log_errors.h"
#include "reporter/read/record_scanning.h"

static_assert(scan_room <= room_after_line, "the scanners look past the end of a line");
static_assert(room_after_line >= 15, "a field's copy reads up to 15 bytes past it");

master_log_reader::master_log_reader(std::string path)
    : master_log_reader(std::move(path), reading_settings_from_environment()) {}

master_log_reader::master_log_reader(std::string path, const reading_settings& settings)
    : path_(std::move(path)),
      settings_(settings),
      stream_(std::make_unique<log_stream>(settings.unfinished_line_pauses)) {}

void master_log_reader::open() {
  close();
  parsed_ = nullptr;
  threaded_ = false;
  // A log whose size cannot be told (it is missing, or no regular file) is opened by the
  // stream, which says why it cannot be read.
  std::error_code error;
  const std::uintmax_t size =
      settings_.threads > 1 ? std::filesystem::file_size(path_, error) : std::uintmax_t{0};
  if (settings_.threads > 1 && !error && size >= settings_.fewest_bytes_for_threads) {
    // Without the memory for the chunks the log is read on this thread alone.
    try {
      if (!parallel_) {
        parallel_ = std::make_unique<parallel_run_reader>(settings_.threads, settings_.chunk_size,
                                                          settings_.unfinished_line_pauses);
      }
      threaded_ = true;
    } catch (const std::bad_alloc&) {
    }
  }
  if (threaded_ && !parallel_->open(path_)) throw_cannot_open(path_, parallel_->open_failure());
  if (!threaded_ && !stream_->open(path_)) throw_cannot_open(path_, stream_->open_failure());
  line_count_ = 0;
  pass_over_ = false;
}

void master_log_reader::close() {
  if (current_stale_) fill_current();
  parsed_ = nullptr;
  stream_->close();
  if (parallel_) parallel_->close();
  pass_over_ = true;
}

void master_log_reader::select(const report_period& period) {
  const auto day_of = [](const civil_date& date) {
    return static_cast<std::int32_t>(day_number(static_cast<std::int16_t>(date.month),
                                                static_cast<std::int16_t>(date.day),
                                                static_cast<std::int16_t>(date.year - 1900)));
  };
  since_day_ = period.since ? day_of(*period.since) : INT32_MIN;
  until_day_ = period.until ? day_of(*period.until) : INT32_MAX;
}

bool master_log_reader::accept(std::uint32_t start_day) {
  const auto day = static_cast<std::int32_t>(start_day);
  if (day < since_day_ || day > until_day_) return false;
  first_day_ = min_day(first_day_, start_day);
  last_day_ = max_day(last_day_, start_day);
  return true;
}

// Out of line, so that the reading on this thread keeps the scanners inlined.
[[gnu::noinline]] bool master_log_reader::read_from_threads() {
  while (true) {
    // The record in hand is copied before its chunk goes.
    if (current_stale_ && parallel_->chunk_done()) fill_current();
    const parsed_run* run = nullptr;
    switch (parallel_->next(run)) {
      case parallel_run_reader::result::run: break;
      case parallel_run_reader::result::end: return false;
      case parallel_run_reader::result::read_failed: throw_cannot_read(path_);
      case parallel_run_reader::result::invalid_line:
        pass_over_ = true;
        throw_invalid_data("WEXO.UTG", ++line_count_);
    }
    ++line_count_;
    if (!accept(run->start_day)) continue;
    parsed_ = run;
    current_stale_ = true;
    return true;
  }
}

void master_log_reader::fill_current() const {
  const run_readings& readings = threaded_ ? parallel_->readings_of(parsed_) : direct_readings_;
  current_.start_reading = readings.start_reading;
  current_.end_reading = readings.end_reading;
  current_.elapsed = parsed_->elapsed;
  copy_field(parsed_->program_name, parsed_->program_name_length, current_.program_name);
  copy_field(parsed_->argument_string(), parsed_->argument_length, current_.argument_string);
  current_stale_ = false;
}

// The record in hand is copied before the read moves its fields.
const char* master_log_reader::read_stream_line() {
  if (current_stale_) fill_current();
  const char* const line = stream_->next_line(line_copy_);
  if (line == nullptr && stream_->failed()) throw_cannot_read(path_);
  return line;
}

// Nothing is stored from a line until the whole of it has been found valid. The fields stay
// in the stream's buffer, and are copied when current() is asked for, or before a read from
// the file moves them, or before the next piece of a long line is copied over them.
bool master_log_reader::read_from_stream() {
  while (true) {
    const char* const line = next_stream_line();
    if (line == nullptr) return false;
    ++line_count_;
    run_record_parts parts;
    if (!scan_run_record(line, parts)) {
      pass_over_ = true;
      throw_invalid_data("WEXO.UTG", line_count_);
    }
    const std::uint32_t start_day = days_.of(parts.start_reading);
    if (!accept(start_day)) continue;
    direct_readings_ = run_readings{parts.start_reading, parts.end_reading};
    const whole_record_fields whole = find_whole_fields(line, parts);
    whole_name_ = whole.program_name;
    whole_arguments_ = whole.argument_string;
    direct_run_ = parsed_run_from(parts, start_day);
    parsed_ = &direct_run_;
    current_stale_ = true;
    if (line == line_copy_) fill_current();
    return true;
  }
}

bool master_log_reader::read_run_record() {
  if (pass_over_) return false;
  return threaded_ ? read_from_threads() : read_from_stream();
}
