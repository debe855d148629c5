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
    ASSERT_GE(date.month, 1);
    ASSERT_LE(date.month, 12);
    ASSERT_GE(date.day, 1);
    ASSERT_LE(date.day, 31);
    ASSERT_EQ(days_from_civil(date.year, date.month, date.day), days) << days;
  }
}

}  // namespace
