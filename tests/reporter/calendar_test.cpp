#include "reporter/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

class calendar : public testing::Test {
 protected:
  void SetUp() override { build_days_before_month(); }
};

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int month_length(int month, int year) {
  return month == 2 && is_leap(year) ? 29 : days_in_month[month - 1];
}

TEST_F(calendar, days_before_month_sums_the_month_lengths) {
  const std::int16_t expected[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  for (int month = 0; month < 12; ++month) EXPECT_EQ(days_before_month[month], expected[month]);
}

TEST_F(calendar, every_date_from_1980_to_2099_has_the_next_number_and_prints_as_itself) {
  std::uint32_t previous = day_number(12, 31, 79);
  for (int year = 1980; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= month_length(month, year); ++day) {
        const std::uint32_t number =
            day_number(static_cast<std::int16_t>(month), static_cast<std::int16_t>(day),
                       static_cast<std::int16_t>(year - 1900));
        ASSERT_EQ(number, previous + 1) << day << "." << month << "." << year;
        const std::string expected =
            std::to_string(day) + " " + month_name[month] + " " + std::to_string(year);
        ASSERT_EQ(format_date(number), expected);
        previous = number;
      }
    }
  }
}

TEST_F(calendar, day_numbers_count_from_1_january_1900) {
  EXPECT_EQ(day_number(1, 1, 0), 1u);
  EXPECT_EQ(day_number(1, 1, 88), 32142u);  // 88 years of 365 days and 21 leap days
  EXPECT_EQ(day_number(3, 1, 88), day_number(2, 29, 88) + 1);
  EXPECT_EQ(format_date(day_number(2, 29, 100)), "29 February 2000");
  EXPECT_EQ(format_date(1), "1 January 1900");
  EXPECT_EQ(format_date(0), "0 January 1900");
}

TEST_F(calendar, months_and_days_out_of_range_roll_over_into_real_dates) {
  struct rolled {
    std::int16_t month, day, year;
    std::int16_t same_month, same_day, same_year;
  };
  for (const rolled& r :
       {rolled{13, 1, 88, 1, 1, 89}, rolled{0, 1, 88, 12, 1, 87}, rolled{-11, 5, 88, 1, 5, 87},
        rolled{25, 1, 88, 1, 1, 90}, rolled{4, 31, 88, 5, 1, 88}, rolled{2, 30, 88, 3, 1, 88},
        rolled{1, 0, 88, 12, 31, 87}, rolled{3, -1, 88, 2, 28, 88},
        rolled{1, 366, 88, 12, 31, 88}}) {
    EXPECT_EQ(day_number(r.month, r.day, r.year), day_number(r.same_month, r.same_day, r.same_year))
        << r.month << " " << r.day << " " << r.year;
  }
}

TEST_F(calendar, any_number_prints_a_date) {
  // Dates before 1900 wrap round to the top of the 32-bit range and print as themselves.
  EXPECT_EQ(format_date(day_number(12, 30, -1)), "30 December 1899");
  EXPECT_EQ(format_date(4294967295u), "30 December 1899");
  EXPECT_EQ(format_date(day_number(7, 4, -124)), "4 July 1776");
  constexpr std::int16_t low = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t high = std::numeric_limits<std::int16_t>::max();
  for (std::int16_t month : {low, std::int16_t{0}, high}) {
    for (std::int16_t day : {low, std::int16_t{0}, high}) {
      for (std::int16_t year : {low, std::int16_t{0}, high}) {
        const std::string text = format_date(day_number(month, day, year));
        EXPECT_FALSE(text.empty());
      }
    }
  }
}

TEST_F(calendar, min_and_max_compare_unsigned) {
  EXPECT_EQ(min_day(4294967295u, 32123), 32123u);
  EXPECT_EQ(min_day(32123, 32123), 32123u);
  EXPECT_EQ(max_day(0, 32123), 32123u);
  EXPECT_EQ(max_day(4294967295u, 32123), 4294967295u);
}

TEST(duration, prints_each_field_truncated_from_the_seconds) {
  struct printed {
    double seconds;
    const char* text;
  };
  for (const printed& p :
       {printed{3725.5, "1:02:05.50"}, printed{90061.0, "25:01:01.00"}, printed{0.0, "0:00:00.00"},
        printed{-0.0, "0:00:00.00"}, printed{0.29, "0:00:00.28"}, printed{59.999, "0:00:59.99"},
        printed{-90.5, "0:-01:-30.50"}, printed{-7200.25, "-2:00:00.75"},
        printed{3599.99, "0:59:59.98"}, printed{40000.0 * 3600, "40000:00:00.00"},
        printed{32768.0 * 3600 + 61.5, "32768:01:01.50"},
        printed{1e6 * 3600 * 1000, "1000000000:00:00.00"}}) {
    EXPECT_EQ(format_duration(p.seconds), p.text) << p.seconds;
  }
}

TEST(duration, values_without_a_size_print_without_reading_past_a_field) {
  EXPECT_EQ(format_duration(std::numeric_limits<double>::infinity()), "inf:00:00.00");
  EXPECT_EQ(format_duration(-std::numeric_limits<double>::infinity()), "-inf:00:00.00");
  EXPECT_EQ(format_duration(std::nan("")), "nan:00:00.00");
  const std::string huge = format_duration(std::numeric_limits<double>::max());
  EXPECT_EQ(huge.size(), 305u + 9u) << huge;
}

TEST_F(calendar, print_writes_to_standard_output_without_a_line_end) {
  testing::internal::CaptureStdout();
  print_date(day_number(1, 4, 88));
  std::fputs("|", stdout);
  print_duration(3725.5);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "4 January 1988|1:02:05.50");
}

TEST(plural, only_one_goes_without_s) {
  EXPECT_STREQ(plural_suffix(1), "");
  for (std::uint32_t count : {0u, 2u, 65537u, 4294967295u}) EXPECT_STREQ(plural_suffix(count), "s");
}

}  // namespace
