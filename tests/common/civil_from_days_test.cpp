/*
 * Checks the conversion of day numbers, counted from 1 January 1970, to civil dates and weekdays.
 * Known dates pin down the absolute values; the loops then check that the conversion undoes
 * days_from_civil() and that weekdays advance by one a day.
 */
#include <gtest/gtest.h>

#include "common/epoch_seconds.h"

namespace {

TEST(civil_from_days, gives_known_dates) {
  struct known {
    std::int64_t days;
    std::int64_t year;
    int month;
    int day;
  };
  // Day -719468 is 1 March of year 0 and the day before it is 29 February, so year 0 counts as a
  // leap year.
  for (const known& k :
       {known{0, 1970, 1, 1}, known{-1, 1969, 12, 31}, known{-25567, 1900, 1, 1},
        known{6633, 1988, 2, 29}, known{6634, 1988, 3, 1}, known{11016, 2000, 2, 29},
        known{-719468, 0, 3, 1}, known{-719469, 0, 2, 29}}) {
    const civil_date date = civil_from_days(k.days);
    EXPECT_EQ(date.year, k.year) << k.days;
    EXPECT_EQ(date.month, k.month) << k.days;
    EXPECT_EQ(date.day, k.day) << k.days;
  }
}

TEST(civil_from_days, inverts_days_from_civil) {
  // About 2,200 years each side of 1970, across several 400-year cycles and year 0.
  for (std::int64_t days = -800'000; days <= 800'000; ++days) {
    const civil_date date = civil_from_days(days);
    // days_from_civil() rolls odd fields over, so a month 13 could pass the round trip; the ranges
    // are therefore checked separately.
    ASSERT_GE(date.month, 1);
    ASSERT_LE(date.month, 12);
    ASSERT_GE(date.day, 1);
    ASSERT_LE(date.day, 31);
    ASSERT_EQ(days_from_civil(date.year, date.month, date.day), days) << days;
  }
}

TEST(weekday_from_days, counts_from_monday_on_both_sides_of_1970) {
  struct known {
    std::int64_t days;
    int weekday;
  };
  // Weekday 0 is Monday: 1 January 1970 was a Thursday and gives 3.
  for (const known& k : {known{0, 3}, known{-1, 2}, known{-3, 0}, known{-4, 6}, known{4, 0},
                         known{-25567, 0}, known{10957, 5}, known{-719468, 2}}) {
    EXPECT_EQ(weekday_from_days(k.days), k.weekday) << k.days;
  }
  for (std::int64_t days = -1000; days < 1000; ++days) {
    ASSERT_EQ(weekday_from_days(days + 1), (weekday_from_days(days) + 1) % 7) << days;
  }
}

}  // namespace
