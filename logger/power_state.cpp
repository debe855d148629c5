#include "logger/power_state.h"

#include <charconv>

#include "common/epoch_seconds.h"
#include "common/host.h"
#include "common/log_format.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads a whole decimal number at `at`, after any blanks when `blanks` is set.
bool read_number(std::string_view text, std::size_t& at, bool blanks, int& value) {
  while (blanks && at < text.size() && is_blank(text[at])) ++at;
  const char* const first = text.data() + at;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc() || value < 0) return false;
  at += static_cast<std::size_t>(end - first);
  return true;
}

bool read_char(std::string_view text, std::size_t& at, char wanted) {
  if (at >= text.size() || text[at] != wanted) return false;
  ++at;
  return true;
}

}  // namespace

std::string alive_state_path(const std::optional<std::string>& directory) {
  std::string path = host::log_directory_prefix(directory);
  path += alive_state_name;
  return path;
}

std::string alive_state_text(const clock_reading& reading) {
  return format_clock_reading(reading) + "\n";
}

std::optional<clock_reading> parse_clock_reading(std::string_view text) {
  int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  std::size_t at = 0;
  if (!read_number(text, at, true, year) || !read_number(text, at, true, month) ||
      !read_number(text, at, true, day) || !read_number(text, at, true, hours) ||
      !read_char(text, at, ':') || !read_number(text, at, false, minutes) ||
      !read_char(text, at, ':') || !read_number(text, at, false, seconds) ||
      !read_char(text, at, '.') || !read_number(text, at, false, hundredths)) {
    return std::nullopt;
  }
  while (at < text.size() && is_blank(text[at])) ++at;
  if (at != text.size()) return std::nullopt;
  const int full_year = year + 1900;
  if (full_year > 9999 || month < 1 || month > 12 || day < 1 || hours > 23 || minutes > 59 ||
      seconds > 59 || hundredths > 99) {
    return std::nullopt;
  }
  // A day past the month's end (31 April) names no date.
  if (civil_from_days(days_from_civil(full_year, month, day)).day != day) return std::nullopt;
  clock_reading reading;
  reading.year = static_cast<std::uint16_t>(full_year);
  reading.month = static_cast<std::uint8_t>(month);
  reading.day = static_cast<std::uint8_t>(day);
  reading.day_of_week = static_cast<std::uint8_t>(
      (weekday_from_days(days_from_civil(full_year, month, day)) + 1) % 7);
  reading.hours = static_cast<std::uint8_t>(hours);
  reading.minutes = static_cast<std::uint8_t>(minutes);
  reading.seconds = static_cast<std::uint8_t>(seconds);
  reading.hundredths = static_cast<std::uint8_t>(hundredths);
  return reading;
}

std::optional<clock_reading> last_on_reading(std::string_view log_tail) {
  // A last line without its line end is torn: no whole record.
  if (log_tail.empty() || log_tail.back() != '\n') return std::nullopt;
  std::string_view line = log_tail.substr(0, log_tail.size() - 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t line_end = line.rfind('\n');
  // The end read must hold the line whole, from the line end before it.
  if (line_end == std::string_view::npos && log_tail.size() >= system_log_tail_size) {
    return std::nullopt;
  }
  if (line_end != std::string_view::npos) line.remove_prefix(line_end + 1);
  if (line.substr(0, 3) != "on ") return std::nullopt;
  return parse_clock_reading(line.substr(3));
}

bool is_later(const clock_reading& later, const clock_reading& earlier) {
  const std::optional<std::int64_t> later_instant = host::local_instant(later);
  const std::optional<std::int64_t> earlier_instant = host::local_instant(earlier);
  if (!later_instant || !earlier_instant) return false;
  if (*later_instant != *earlier_instant) return *later_instant > *earlier_instant;
  return later.hundredths > earlier.hundredths;
}

std::optional<clock_reading> crash_off_reading(std::string_view log_tail,
                                               const std::optional<std::string>& state_text,
                                               const clock_reading& now) {
  if (!state_text) return std::nullopt;
  const std::optional<clock_reading> on = last_on_reading(log_tail);
  if (!on) return std::nullopt;
  std::string_view text = *state_text;
  if (text.empty() || text.back() != '\n') return std::nullopt;
  text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  const std::optional<clock_reading> alive = parse_clock_reading(text);
  if (!alive || !is_later(*alive, *on) || is_later(*alive, now)) return std::nullopt;
  return alive;
}
