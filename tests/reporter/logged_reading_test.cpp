/*
 * Checks that elapsed_seconds, given the end reading first and the start second, counts real days
 * across month, year and leap-day boundaries.
 */
#include "reporter/read/logged_reading.h"

#include <gtest/gtest.h>

#include "reporter/log_checks.h"

namespace {

TEST(logged_elapsed_seconds, uses_the_true_calendar) {
  EXPECT_NEAR(
      elapsed_seconds(logged_at(1988, 3, 14, 9, 22, 40, 6), logged_at(1988, 3, 14, 9, 15, 2, 31)),
      457.75, 1e-6);
  EXPECT_EQ(elapsed_seconds(logged_at(1988, 3, 1, 1, 0, 0, 0), logged_at(1988, 2, 29, 23, 0, 0, 0)),
            7200.0);
  EXPECT_EQ(
      elapsed_seconds(logged_at(1989, 1, 1, 1, 0, 0, 0), logged_at(1988, 12, 31, 23, 0, 0, 0)),
      7200.0);
  // 2000 is a leap year although it is a century year, so 29 February lies between and makes two
  // days.
  EXPECT_EQ(elapsed_seconds(logged_at(2000, 3, 1, 0, 0, 0, 0), logged_at(2000, 2, 28, 0, 0, 0, 0)),
            2 * 86400.0);
  EXPECT_EQ(elapsed_seconds(logged_at(1988, 1, 1, 0, 0, 0, 0), logged_at(1988, 1, 1, 0, 0, 0, 0)),
            0.0);
}

}  // namespace
