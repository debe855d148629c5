#include "reporter/count/calendar.h"

#include <cstdio>

#include "common/epoch_seconds.h"

const char* const month_name[13] = {"",        "January",  "February", "March", "April",
                                    "May",     "June",     "July",     "Augst", "September",
                                    "October", "November", "December"};

namespace {

// Day 1 is 1 January 1900; this is its count in days_from_civil.
const std::int64_t first_day_of_1900 = days_from_civil(1900, 1, 1);

}  // namespace

// The count takes no table: days_from_civil rolls a month outside 1 to 12 into the years
// around it (month 13 of 1988 is January 1989, month 0 is December 1987) and a day outside
// the month into the months around it (31 April is 1 May, day 0 the last day of the month
// before), so a damaged line gets the number of the date it rolls over to. Dates before
// 1900 give negative counts, which wrap modulo 2^32 and come after every later date.
std::uint32_t day_number(std::int16_t month, std::int16_t day, std::int16_t year) {
  const std::int64_t count =
      days_from_civil(1900 + std::int64_t{year}, month, day) - first_day_of_1900 + 1;
  return static_cast<std::uint32_t>(count);
}

std::uint32_t min_day(std::uint32_t a, std::uint32_t b) { return a <= b ? a : b; }
std::uint32_t max_day(std::uint32_t a, std::uint32_t b) { return a >= b ? a : b; }

// Numbers of 2^31 and above are read back as the wrapped counts of dates before 1900, so
// every number prints a date and each date that day_number gives prints as itself; the
// largest number, 4294967295, prints as 30 December 1899.
std::int64_t days_since_1970(std::uint32_t day) {
  const std::int64_t count = static_cast<std::int32_t>(day);
  return first_day_of_1900 + count - 1;
}

civil_date date_of_day(std::uint32_t day) { return civil_from_days(days_since_1970(day)); }

std::string format_date(std::uint32_t day) {
  if (day == 0) return "0 January 1900";
  const civil_date date = date_of_day(day);
  char text[64];
  std::snprintf(text, sizeof text, "%d %s %lld", date.day, month_name[date.month],
                static_cast<long long>(date.year));
  return text;
}
