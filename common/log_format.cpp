/*
 * Builds the text of log records from clock readings; both record builders take their readings
 * from format_clock_reading and rely on the blank it ends with.
 */
#include "common/log_format.h"

#include <cstdio>

std::string format_clock_reading(const clock_reading& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%2d %2.2d %2.2d %2.2d:%2.2d:%2.2d.%2.2d ", r.year - 1900,
                r.month, r.day, r.hours, r.minutes, r.seconds, r.hundredths);
  return text;
}

std::string format_run_record(const clock_reading& start, const clock_reading& end, double elapsed,
                              std::string_view program_name, std::string_view argument_string) {
  // The largest double prints as 309 digits before the point, so with a sign, the point, two
  // decimals and the zero byte 314 bytes are enough.
  char seconds[400];
  std::snprintf(seconds, sizeof seconds, "%.2f", elapsed);
  std::string line = format_clock_reading(start);
  line += format_clock_reading(end);
  line += "| ";
  line += seconds;
  line += " {[";
  line += program_name;
  line += "]} {[";
  line += argument_string;
  line += "]}";
  return line;
}

std::string format_power_record(power_kind kind, const clock_reading& reading) {
  std::string line = kind == power_kind::on ? "on  " : "off ";
  line += format_clock_reading(reading);
  return line;
}
