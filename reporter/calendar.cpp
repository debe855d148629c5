#include "reporter/calendar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/epoch_seconds.h"
#include "reporter/number_text.h"

const std::int16_t days_in_month[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
std::int16_t days_before_month[12];
const char* const month_name[13] = {"",        "January",  "February", "March", "April",
                                    "May",     "June",     "July",     "Augst", "September",
                                    "October", "November", "December"};

namespace {

// Day 1 is 1 January 1900; this is its count in days_from_civil.
const std::int64_t first_day_of_1900 = days_from_civil(1900, 1, 1);

// A duration field from a value that lies within one field's range; 0 when there is none.
int field_of(double value) { return std::isfinite(value) ? static_cast<int>(value) : 0; }

// fmod(seconds, unit) for a unit of 60 or 3600, given trunc(seconds / unit). When that
// quotient is the true one, seconds - quotient * unit is the remainder itself: the product
// is a whole number below 2^53 and the difference is a double. A quotient off by one shows
// as a remainder outside the unit or of the other sign, and fmod decides. (The sign of a
// zero remainder may differ from fmod's; a field truncates both to 0.)
double remainder_of(double seconds, double unit, double quotient) {
  if (std::fabs(seconds) < 0x1p52) {
    const double remainder = seconds - quotient * unit;
    if (std::fabs(remainder) < unit &&
        (remainder == 0.0 || std::signbit(remainder) == std::signbit(seconds))) {
      return remainder;
    }
  }
  return std::fmod(seconds, unit);
}

}  // namespace

void build_days_before_month() {
  days_before_month[0] = 0;
  for (int month = 1; month < 12; ++month) {
    days_before_month[month] =
        static_cast<std::int16_t>(days_before_month[month - 1] + days_in_month[month - 1]);
  }
}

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
std::string format_date(std::uint32_t day) {
  if (day == 0) return "0 January 1900";
  const std::int64_t count = static_cast<std::int32_t>(day);
  const civil_date date = civil_from_days(first_day_of_1900 + count - 1);
  char text[64];
  std::snprintf(text, sizeof text, "%d %s %lld", date.day, month_name[date.month],
                static_cast<long long>(date.year));
  return text;
}

void print_date(std::uint32_t day) { std::fputs(format_date(day).c_str(), stdout); }

// Every field comes from the seconds themselves, truncated toward zero; fmod keeps the sign
// of the seconds, so a negative duration has negative minutes and seconds while the
// hundredths, taken above the floor, stay positive. Hours have no upper limit: they print
// as the whole number they are, without a sign when they are zero.
char* put_duration(char* out, double seconds) {
  const double hours = std::trunc(seconds / 3600.0) + 0.0;
  if (std::isnan(seconds)) {
    std::memcpy(out, "nan", 3);
    out += 3;
  } else if (std::fabs(hours) < 1e18) {
    // A whole number of this size converts exactly, and prints as "%.0f" prints it.
    const auto whole = static_cast<long long>(hours);
    if (whole < 0) *out++ = '-';
    out = put_unsigned(out, static_cast<unsigned long long>(whole < 0 ? -whole : whole));
  } else {
    out += std::snprintf(out, longest_duration, "%.0f", hours);
  }
  *out++ = ':';
  out = put_two_digits(out, field_of(remainder_of(seconds, 3600.0, hours) / 60.0));
  *out++ = ':';
  out = put_two_digits(out, field_of(remainder_of(seconds, 60.0, std::trunc(seconds / 60.0))));
  *out++ = '.';
  return put_two_digits(out, field_of((seconds - std::floor(seconds)) * 100.0));
}

std::string format_duration(double seconds) {
  char text[longest_duration];
  return std::string(text, put_duration(text, seconds));
}

void print_duration(double seconds) { std::fputs(format_duration(seconds).c_str(), stdout); }

const char* plural_suffix(std::uint32_t count) { return count == 1 ? "" : "s"; }
