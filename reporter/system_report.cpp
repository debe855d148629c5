#include <cstdint>
#include <cstdio>

#include "reporter/calendar.h"
#include "reporter/log_readers.h"
#include "reporter/reports.h"

namespace {

constexpr int power_on_passed = 1;
constexpr int power_off_passed = 2;

}  // namespace

// Each "off" closes the interval opened by the "on" before it; the interval counts wholly for
// the date of that "on". An "off" before any "on" has no interval and is left out. A day's
// line is printed when an interval of another date comes, the last day's at the end.
void report_system_usage() {
  double system_total = 0.0;
  double day_total = 0.0;
  std::uint32_t open_day = 0;
  bool day_opened = false;  // kept apart from open_day: a damaged date may have number 0
  bool on_seen = false;
  open_system_log();
  std::fputs("System Usage Totals:\n", stdout);
  for (;;) {
    const int kind = read_power_record();
    if (kind == power_on_passed) on_seen = true;
    if (kind != power_off_passed) {
      if (kind == 0 && system_log_at_end()) break;
      continue;
    }
    if (!on_seen) continue;
    const std::uint32_t day = day_number(on_reading.month, on_reading.day, on_reading.year);
    if (day_opened && day != open_day) {
      std::fputs("\tSystem usage on ", stdout);
      print_date(open_day);
      std::fputs(" was ", stdout);
      print_duration(day_total);
      std::fputc('\n', stdout);
      day_total = 0.0;
    }
    open_day = day;
    day_opened = true;
    const double interval = elapsed_seconds(off_reading, on_reading);
    system_total += interval;
    day_total += interval;
  }
  std::fputs("\tSystem usage on ", stdout);
  print_date(open_day);
  std::fputs("was ", stdout);
  print_duration(day_total);
  std::fputs("\n   Total system usage: ", stdout);
  print_duration(system_total);
  std::fputc('\n', stdout);
  close_system_log();
  std::fputc('\f', stdout);
}
