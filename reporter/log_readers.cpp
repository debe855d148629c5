#include "reporter/log_readers.h"

#include <cstdio>
#include <cstring>

#include "common/epoch_seconds.h"
#include "common/fatal_error.h"
#include "reporter/calendar.h"
#include "reporter/log_stream.h"
#include "reporter/record_scanning.h"

run_record current_run;
std::uint32_t first_day = 0xffffffffu;
std::uint32_t last_day = 0;
logged_reading on_reading;
logged_reading off_reading;
std::uint32_t master_line_count = 0;
std::uint32_t system_line_count = 0;
std::string master_log_path;
std::string system_log_path;

namespace {

constexpr int cannot_open_exit_code = 2;
constexpr int out_of_memory_exit_code = 2;
constexpr int invalid_data_exit_code = 3;

enum class power_record_kind { none, on, off };

log_stream master_log;
log_stream system_log;
power_record_kind last_power_kind = power_record_kind::none;
bool system_log_ended = false;

// The one line buffer that both readers use in turn, with room for the scanners after it.
char line_buffer[longest_line_piece + 1 + scan_room];

void close_every_log() {
  master_log.close();
  system_log.close();
}

[[noreturn]] void cannot_open_exit(const std::string& path) {
  close_every_log();
  throw fatal_error("WEXO: Couldn't open input file \"" + path + "\"\n", cannot_open_exit_code);
}

// A log that could be opened but not read to its end.
[[noreturn]] void cannot_read_exit(const std::string& path) {
  close_every_log();
  throw fatal_error("WEXA: Couldn't read input file \"" + path + "\"\n", cannot_open_exit_code);
}

[[noreturn]] void invalid_data_exit(log_stream& log, const char* log_name,
                                    std::uint32_t line_count) {
  log.close();
  char message[96];
  std::snprintf(message, sizeof message, "WEXA: invalid data in %s around line %lu\n", log_name,
                static_cast<unsigned long>(line_count));
  throw fatal_error(message, invalid_data_exit_code);
}

[[noreturn]] void invalid_master_line() {
  invalid_data_exit(master_log, "WEXO.UTG", master_line_count);
}

[[noreturn]] void invalid_system_line() {
  invalid_data_exit(system_log, "SYSUSAGE.UTG", system_line_count);
}

// Reads the next line or piece of a log into the line buffer; false at the end of the log.
// The line's text ends at its first zero byte, so a zero byte inside it cuts it short.
bool read_line(log_stream& log, const std::string& path) {
  if (log.read_piece(line_buffer) != 0) return true;
  if (log.failed()) cannot_read_exit(path);
  return false;
}

// The position a given number of characters on, but never past the end of the text.
const char* advance(const char* at, std::size_t count) {
  for (; count > 0 && *at != '\0'; --count) ++at;
  return at;
}

// The first "{[" at or after the position, or null.
const char* find_field_opening(const char* at) {
  for (const char* p = std::strchr(at, '{'); p != nullptr; p = std::strchr(p + 1, '{')) {
    if (p[1] == '[') return p;
  }
  return nullptr;
}

// The day number of a run's start. Runs come in long stretches of one day, so the last
// date is remembered with its number.
std::uint32_t start_day_number(const logged_reading& start) {
  static logged_reading last_date;
  static std::uint32_t last_number = day_number(0, 0, 0);
  if (start.day != last_date.day || start.month != last_date.month ||
      start.year != last_date.year) {
    last_date = start;
    last_number = day_number(start.month, start.day, start.year);
  }
  return last_number;
}

double logged_epoch_seconds(const logged_reading& reading) {
  return epoch_seconds_of(1900 + std::int64_t{reading.year}, reading.month, reading.day,
                          reading.hours, reading.minutes, reading.seconds, reading.hundredths);
}

}  // namespace

void open_master_log() {
  if (!master_log.open(master_log_path)) cannot_open_exit(master_log_path);
  master_line_count = 0;
}

// A line is taken apart into a record of its own, so that an invalid line changes nothing
// that was read before it.
bool read_run_record() {
  if (!read_line(master_log, master_log_path)) return false;
  ++master_line_count;

  static run_record record;
  const char* at = line_buffer;
  if (!scan_reading(at, record.start_reading)) invalid_master_line();
  if (!scan_reading(at, record.end_reading)) invalid_master_line();

  // The readings hold no '|', so the first one of the line lies after them; in a record
  // the logger wrote it is the next character but one.
  const char* const bar = at[0] == ' ' && at[1] == '|' ? at + 1 : std::strchr(at, '|');
  if (bar == nullptr) invalid_master_line();
  // The bar and the blank after it are passed over; a zero elapsed time is a valid one.
  const char* const after_bar = advance(bar, 2);
  const char* number = after_bar;
  if (!scan_elapsed(number, record.elapsed)) invalid_master_line();

  // Between the bar and the end of the number there is no '{', so the search may start
  // there; in a record the logger wrote the "{[" follows after one blank.
  const char* const opening = number[0] == ' ' && number[1] == '{' && number[2] == '['
                                  ? number + 1
                                  : find_field_opening(number);
  if (opening == nullptr) invalid_master_line();
  const char* const name_start = opening + 2;
  const char* const name_stop =
      copy_field(name_start, record.program_name, sizeof record.program_name);
  if (name_stop == name_start) invalid_master_line();
  // In a well-formed record the five characters after the name are "]} {[".
  copy_field(advance(name_stop, 5), record.argument_string, sizeof record.argument_string);

  const std::uint32_t day = start_day_number(record.start_reading);
  first_day = min_day(first_day, day);
  last_day = max_day(last_day, day);
  current_run = record;
  return true;
}

void close_master_log() { master_log.close(); }

void open_system_log() {
  if (!system_log.open(system_log_path)) cannot_open_exit(system_log_path);
  system_line_count = 0;
  system_log_ended = false;
}

int read_power_record() {
  system_log_ended = !read_line(system_log, system_log_path);
  if (system_log_ended) return 0;
  ++system_line_count;

  // Each test stops at the zero byte that ends the text.
  const char* const line = line_buffer;
  power_record_kind kind = power_record_kind::none;
  if (line[0] == 'o' && line[1] == 'f' && line[2] == 'f') {
    kind = power_record_kind::off;
  } else if (line[0] == 'o' && line[1] == 'n' && line[2] == ' ') {
    kind = power_record_kind::on;
  } else {
    invalid_system_line();
  }
  // A repeated kind is passed over unread, so one power-on period is never passed on twice.
  if (kind == last_power_kind) return 0;

  const char* at = advance(line, 4);
  logged_reading reading;
  if (!scan_reading(at, reading)) invalid_system_line();
  last_power_kind = kind;
  if (kind == power_record_kind::on) {
    on_reading = reading;
    return 1;
  }
  off_reading = reading;
  return 2;
}

bool system_log_at_end() { return system_log_ended; }

void close_system_log() { system_log.close(); }

void out_of_memory_exit() {
  master_log.close();
  throw fatal_error("WEXA: Out of Memory\n", out_of_memory_exit_code);
}

double elapsed_seconds(const logged_reading& later, const logged_reading& earlier) {
  return logged_epoch_seconds(later) - logged_epoch_seconds(earlier);
}

void reset_log_readers() {
  close_every_log();
  current_run = run_record{};
  first_day = 0xffffffffu;
  last_day = 0;
  on_reading = logged_reading{};
  off_reading = logged_reading{};
  master_line_count = 0;
  system_line_count = 0;
  last_power_kind = power_record_kind::none;
  system_log_ended = false;
}
