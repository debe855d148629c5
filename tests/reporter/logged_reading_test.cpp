#include "reporter/logged_reading.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(logged_elapsed_seconds, uses_the_true_calendar) {
  const auto reading = [](int year, int month, int day, int hours, int minutes, int seconds,
                          int hundredths) {
    logged_reading r;
    r.year = static_cast<std::int16_t>(year);
    r.month = static_cast<std::int16_t>(month);
    r.day = static_cast<std::int16_t>(day);
    r.hours = static_cast<std::int16_t>(hours);
    r.minutes = static_cast<std::int16_t>(minutes);
    r.seconds = static_cast<std::int16_t>(seconds);
    r.hundredths = static_cast<std::int16_t>(hundredths);
    return r;
  };
  EXPECT_NEAR(elapsed_seconds(reading(88, 3, 14, 9, 22, 40, 6), reading(88, 3, 14, 9, 15, 2, 31)),
              457.75, 1e-6);
  EXPECT_EQ(elapsed_seconds(reading(88, 3, 1, 1, 0, 0, 0), reading(88, 2, 29, 23, 0, 0, 0)),
            7200.0);
  EXPECT_EQ(elapsed_seconds(reading(89, 1, 1, 1, 0, 0, 0), reading(88, 12, 31, 23, 0, 0, 0)),
            7200.0);
  EXPECT_EQ(elapsed_seconds(reading(100, 3, 1, 0, 0, 0, 0), reading(100, 2, 28, 0, 0, 0, 0)),
            2 * 86400.0);
  EXPECT_EQ(elapsed_seconds(reading(88, 1, 1, 0, 0, 0, 0), reading(88, 1, 1, 0, 0, 0, 0)), 0.0);
}

}  // namespace
