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

// The one line buffer that both readers use in turn, for the lines that are copied.
char line_buffer[line_copy_size];
static_assert(scan_room <= room_after_line, "the scanners look past the end of a line");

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

// The text of the next line or piece of a log, without its line end; null at the end of
// the log. The text ends at its first zero byte, so a zero byte inside a line cuts it short.
const char* read_line(log_stream& log, const std::string& path) {
  const char* const line = log.next_line(line_buffer);
  if (line == nullptr && log.failed()) cannot_read_exit(path);
  return line;
}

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

// The day number of a run's start. Runs come in long stretches of one day, so the last
// date is remembered with its number.
logged_reading last_start_date;
std::uint32_t last_start_day = 0;
bool last_start_known = false;

std::uint32_t start_day_number(const logged_reading& start) {
  if (!last_start_known || start.day != last_start_date.day ||
      start.month != last_start_date.month || start.year != last_start_date.year) {
    last_start_date = start;
    last_start_day = day_number(start.month, start.day, start.year);
    last_start_known = true;
  }
  return last_start_day;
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

// Nothing is stored from a line until the whole of it has been found valid.
bool read_run_record() {
  const char* const line = read_line(master_log, master_log_path);
  if (line == nullptr) return false;
  ++master_line_count;

  run_record_parts parts;
  if (!scan_run_record(line, parts)) invalid_master_line();
  current_run.start_reading = parts.start_reading;
  current_run.end_reading = parts.end_reading;
  current_run.elapsed = parts.elapsed;
  copy_cut(parts.program_name, parts.program_name_length, current_run.program_name);
  copy_cut(parts.argument_string, parts.argument_string_length, current_run.argument_string);

  const std::uint32_t day = start_day_number(parts.start_reading);
  first_day = min_day(first_day, day);
  last_day = max_day(last_day, day);
  return true;
}

void close_master_log() { master_log.close(); }

void open_system_log() {
  if (!system_log.open(system_log_path)) cannot_open_exit(system_log_path);
  system_line_count = 0;
  system_log_ended = false;
}

int read_power_record() {
  const char* const line = read_line(system_log, system_log_path);
  system_log_ended = line == nullptr;
  if (system_log_ended) return 0;
  ++system_line_count;

  // Each test stops at the zero byte that ends the text.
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

  // The reading begins after the first four characters, or at the end of a shorter line.
  const char* at = line;
  while (at < line + 4 && *at != '\0') ++at;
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
