#include "common/epoch_seconds.h"

namespace {

// Integer division and remainder that round toward minus infinity.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Bring the month into 1..12 by moving whole years.
  std::int64_t month_index = month - 1;
  year += floor_div(month_index, 12);
  month_index -= 12 * floor_div(month_index, 12);
  std::int64_t m = month_index + 1;

  // Count from 1 March of year 0, so that the leap day falls at the end of each counted year.
  const std::int64_t y = m <= 2 ? year - 1 : year;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t shifted_month = m > 2 ? m - 3 : m + 9;
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

int weekday_from_days(std::int64_t days) {
  // Day 0 is a Thursday, weekday 3.
  return static_cast<int>(days + 3 - 7 * floor_div(days + 3, 7));
}

double epoch_seconds_of(std::int64_t year, std::int64_t month, std::int64_t day, int hours,
                        int minutes, int seconds, int hundredths) {
  double s = 60 * minutes + hundredths / 100.0 + seconds;
  const std::int64_t days = days_from_civil(year, month, day) + 1;
  s = hours * 3600.0 + static_cast<double>(days) * 86400.0 + s;
  return s;
}

double epoch_seconds(const clock_reading& reading) {
  return epoch_seconds_of(reading.year, reading.month, reading.day, reading.hours, reading.minutes,
                          reading.seconds, reading.hundredths);
}

double elapsed_seconds(const clock_reading& later, const clock_reading& earlier) {
  return epoch_seconds(later) - epoch_seconds(earlier);
}

civil_date civil_from_days(std::int64_t days) {
  // The same count from 1 March of year 0 as days_from_civil, taken apart again.
  const std::int64_t z = days + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  civil_date date;
  date.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  date.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  date.year = year_of_era + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}
