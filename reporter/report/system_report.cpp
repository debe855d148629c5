#include <cstdint>

#include "reporter/count/calendar.h"
#include "reporter/count/true_interval.h"
#include "reporter/report/reports.h"

// Each "off" closes the interval opened by the "on" before it; the interval counts wholly for
// the date of that "on", and counts only when that date lies in the period. An "off" before
// any "on" has no interval and is left out. A day goes
// to the output when an interval of another date comes, the last day at the end.
void report_system_usage(system_log_reader& log, const report_period& period, report_output& out,
                         const std::function<void()>& after_day) {
  hundredths system_total;
  hundredths day_total;
  std::uint32_t open_day_number = 0;
  bool day_opened = false;  // kept apart from open_day_number: a damaged date may have number 0
  bool on_seen = false;
  local_time_zone zone;
  log.open();
  out.report_start(report_kind::system_usage);
  for (power_event event; (event = log.read_power_record()) != power_event::end;) {
    if (event == power_event::on) on_seen = true;
    if (event != power_event::off || !on_seen) continue;
    const logged_reading& on = log.on_reading();
    if (!period_contains(period, on)) continue;
    const std::uint32_t day = day_number(on.month, on.day, on.year);
    if (day_opened && day != open_day_number) {
      out.system_day(open_day_number, day_total);
      if (after_day) after_day();
      day_total = hundredths{};
    }
    open_day_number = day;
    day_opened = true;
    const hundredths interval = zone.true_interval(log.off_reading(), on);
    system_total += interval;
    day_total += interval;
  }
  log.close();
  out.system_end(day_opened, open_day_number, day_total, system_total);
}
