/*
 * Checks the arithmetic that turns dates and clock readings into day and second counts. Elapsed
 * times are compared with values worked out beforehand, days_from_civil() with neighbouring dates,
 * and epoch_seconds() with month lengths from a leap-year rule written out in the test.
 */
#include "common/epoch_seconds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/readings.h"

namespace {

// Comparing rounded text avoids failures in the last bits of a double, as 0.01 has no exact binary
// form.
std::string two_decimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

TEST(epoch_seconds, elapsed_times_are_exact_across_every_calendar_boundary) {
  // In the row for 2100, 365 days lead to 28 February 2100 and one more to 1 March, as there is no
  // leap day: 366 * 86400 = 31622400. A clock set back gives a negative time, not zero.
  const struct {
    const char* name;
    clock_reading earlier, later;
    const char* elapsed;
  } cases[] = {
      {"same day", at(1988, 3, 14, 9, 15, 2, 31), at(1988, 3, 14, 9, 22, 40, 6), "457.75"},
      {"midnight", at(1988, 3, 14, 23, 59, 59, 99), at(1988, 3, 15, 0, 0, 0, 0), "0.01"},
      {"leap day to March", at(1988, 2, 29, 23, 0, 0, 0), at(1988, 3, 1, 1, 0, 0, 0), "7200.00"},
      {"into the leap day", at(1988, 2, 28, 23, 0, 0, 0), at(1988, 2, 29, 1, 0, 0, 0), "7200.00"},
      {"February of a common year", at(1989, 2, 28, 23, 0, 0, 0), at(1989, 3, 1, 1, 0, 0, 0),
       "7200.00"},
      {"end of a leap year", at(1988, 12, 31, 23, 0, 0, 0), at(1989, 1, 1, 1, 0, 0, 0), "7200.00"},
      {"end of a common year", at(1989, 12, 31, 23, 0, 0, 0), at(1990, 1, 1, 1, 0, 0, 0),
       "7200.00"},
      {"2000 is a leap year", at(2000, 2, 28, 0, 0, 0, 0), at(2000, 3, 1, 0, 0, 0, 0), "172800.00"},
      {"2100 is not", at(2099, 2, 28, 0, 0, 0, 0), at(2100, 3, 1, 0, 0, 0, 0), "31622400.00"},
      {"a whole leap year", at(1988, 1, 1, 0, 0, 0, 0), at(1989, 1, 1, 0, 0, 0, 0), "31622400.00"},
      {"clock set back", at(1988, 3, 14, 9, 0, 0, 50), at(1988, 3, 14, 8, 59, 59, 0), "-1.50"},
      {"January and December", at(1987, 1, 1, 0, 0, 0, 0), at(1987, 12, 1, 0, 0, 0, 0),
       "28857600.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(two_decimals(elapsed_seconds(c.later, c.earlier)), c.elapsed);
  }
}

TEST(epoch_seconds, days_from_civil_counts_every_day_and_rolls_over_odd_fields) {
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(days_from_civil(1969, 12, 31), -1);
  EXPECT_EQ(days_from_civil(2000, 3, 1) - days_from_civil(2000, 2, 28), 2);
  EXPECT_EQ(days_from_civil(1900, 3, 1) - days_from_civil(1900, 2, 28), 1);
  // Out-of-range months and days roll into the neighbouring months and years.
  EXPECT_EQ(days_from_civil(1988, 13, 1), days_from_civil(1989, 1, 1));
  // Months count on below 1: month 0 of 1988 is December 1987, and month -11, eleven months
  // earlier, is January 1987.
  EXPECT_EQ(days_from_civil(1988, 0, 1), days_from_civil(1987, 12, 1));
  EXPECT_EQ(days_from_civil(1988, -11, 1), days_from_civil(1987, 1, 1));
  EXPECT_EQ(days_from_civil(1988, 1, 32), days_from_civil(1988, 2, 1));
  // Day 0 is the day before the first, here the leap day.
  EXPECT_EQ(days_from_civil(1988, 3, 0), days_from_civil(1988, 2, 29));
}

TEST(epoch_seconds, one_day_apart_for_every_date_of_the_loggers_range) {
  for (int year = 1980; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const double first = epoch_seconds(at(year, month, 1, 0, 0, 0, 0));
      // December is followed by January of the next year, so the last step reaches into 2100.
      const double next_month = epoch_seconds(
          at(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1, 0, 0, 0, 0));
      const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      // Whole seconds of this size are exact in a double, so no tolerance is needed.
      ASSERT_EQ(next_month - first, lengths[month - 1] * 86400.0) << year << "-" << month;
    }
  }
}

}  // namespace
