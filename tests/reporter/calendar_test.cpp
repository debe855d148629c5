/*
 * Checks the conversion between dates and unsigned 32-bit day numbers, in which 1 January 1900 is
 * day 1. One test walks through 120 years of consecutive dates against its own leap year rule; the
 * others probe the edges, where months and days roll over and numbers wrap round. Years are passed
 * as offsets from 1900, so 88 is 1988 and -1 is 1899.
 */
#include "reporter/count/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int month_length(int month, int year) {
  const int days_in_month[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : days_in_month[month - 1];
}

TEST(calendar, every_date_from_1980_to_2099_has_the_next_number_and_prints_as_itself) {
  // Starts from the day before the first date, so that the first pass of the loop has a number to
  // follow.
  std::uint32_t previous = day_number(12, 31, 79);
  for (int year = 1980; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= month_length(month, year); ++day) {
        const std::uint32_t number =
            day_number(static_cast<std::int16_t>(month), static_cast<std::int16_t>(day),
                       static_cast<std::int16_t>(year - 1900));
        ASSERT_EQ(number, previous + 1) << day << "." << month << "." << year;
        // month_name is indexed by the month itself, from 1, unlike days_in_month above, which
        // starts at 0.
        const std::string expected =
            std::to_string(day) + " " + month_name[month] + " " + std::to_string(year);
        ASSERT_EQ(format_date(number), expected);
        const civil_date date = date_of_day(number);
        ASSERT_EQ(date.year, year);
        ASSERT_EQ(date.month, month);
        ASSERT_EQ(date.day, day);
        previous = number;
      }
    }
  }
}

TEST(calendar, day_numbers_count_from_1_january_1900) {
  EXPECT_EQ(day_number(1, 1, 0), 1u);
  EXPECT_EQ(day_number(1, 1, 88), 32142u);  // 88 years of 365 days and 21 leap days
  EXPECT_EQ(day_number(3, 1, 88), day_number(2, 29, 88) + 1);
  EXPECT_EQ(format_date(day_number(2, 29, 100)), "29 February 2000");
  EXPECT_EQ(format_date(1), "1 January 1900");
  EXPECT_EQ(format_date(0), "0 January 1900");
  // Only the text gives day 0 a date of its own; as a date it is the day before day 1.
  const civil_date before_first = date_of_day(0);
  EXPECT_EQ(before_first.year, 1899);
  EXPECT_EQ(before_first.month, 12);
  EXPECT_EQ(before_first.day, 31);
}

TEST(calendar, days_since_1970_counts_the_date_of_a_day_number) {
  EXPECT_EQ(days_since_1970(day_number(1, 1, 70)), 0);
  // 1 January 1970 is day 25568: 70 years of 365 days, 17 leap days and 1. Day 1 is therefore
  // 25567 days earlier.
  EXPECT_EQ(days_since_1970(1), -25567);
  EXPECT_EQ(days_since_1970(0), -25568);
  // The largest number wraps to the day before day 0.
  EXPECT_EQ(days_since_1970(std::numeric_limits<std::uint32_t>::max()), -25569);
  // The two numbers in the middle lie on either side of the signed 32-bit limit, where a signed
  // conversion would change the result. Both ways of reaching the count must agree there too.
  for (const std::uint32_t number : {0u, 1u, 32142u, 2147483647u, 2147483648u, 4294967295u}) {
    const civil_date date = date_of_day(number);
    EXPECT_EQ(days_since_1970(number), days_from_civil(date.year, date.month, date.day)) << number;
  }
}

TEST(calendar, months_and_days_out_of_range_roll_over_into_real_dates) {
  struct rolled {
    std::int16_t month, day, year;
    std::int16_t same_month, same_day, same_year;
  };
  // Each entry gives a date out of range and the real date it must equal. Month 0 is December of
  // the year before, so month -11 is January of that year; day 0 is the last day of the month
  // before, so 3/-1/88 is 28 February.
  for (const rolled& r :
       {rolled{13, 1, 88, 1, 1, 89}, rolled{0, 1, 88, 12, 1, 87}, rolled{-11, 5, 88, 1, 5, 87},
        rolled{25, 1, 88, 1, 1, 90}, rolled{4, 31, 88, 5, 1, 88}, rolled{2, 30, 88, 3, 1, 88},
        rolled{1, 0, 88, 12, 31, 87}, rolled{3, -1, 88, 2, 28, 88},
        rolled{1, 366, 88, 12, 31, 88}}) {
    EXPECT_EQ(day_number(r.month, r.day, r.year), day_number(r.same_month, r.same_day, r.same_year))
        << r.month << " " << r.day << " " << r.year;
  }
}

TEST(calendar, any_number_prints_a_date) {
  // Dates before 1900 wrap round to the top of the 32-bit range and print as themselves.
  EXPECT_EQ(format_date(day_number(12, 30, -1)), "30 December 1899");
  // The largest number acts as day -1. Day 0 is 31 December 1899, so this is the day before it.
  EXPECT_EQ(format_date(4294967295u), "30 December 1899");
  EXPECT_EQ(format_date(day_number(7, 4, -124)), "4 July 1776");
  constexpr std::int16_t low = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t high = std::numeric_limits<std::int16_t>::max();
  // Tries all 27 combinations of the extremes and zero; the check asks only for some text, not for
  // a particular date.
  for (std::int16_t month : {low, std::int16_t{0}, high}) {
    for (std::int16_t day : {low, std::int16_t{0}, high}) {
      for (std::int16_t year : {low, std::int16_t{0}, high}) {
        const std::string text = format_date(day_number(month, day, year));
        EXPECT_FALSE(text.empty());
      }
    }
  }
}

TEST(calendar, min_and_max_compare_unsigned) {
  // Read as signed, 4294967295 would be -1 and would wrongly win as the minimum.
  EXPECT_EQ(min_day(4294967295u, 32123), 32123u);
  EXPECT_EQ(min_day(32123, 32123), 32123u);
  EXPECT_EQ(max_day(0, 32123), 32123u);
  EXPECT_EQ(max_day(4294967295u, 32123), 4294967295u);
}

}  // namespace
