#pragma once

#include <cstdint>

/// A clock reading as the reporter reads it back from a log; the year is the year minus 1900.
struct logged_reading {
  std::int16_t hundredths = 0;
  std::int16_t seconds = 0;
  std::int16_t minutes = 0;
  std::int16_t hours = 0;
  std::int16_t day = 0;
  std::int16_t year = 0;
  std::int16_t month = 0;
};

/// Seconds from the earlier reading to the later one, as the calendar counts them.
double elapsed_seconds(const logged_reading& later, const logged_reading& earlier);
