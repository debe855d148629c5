#pragma once

#include <cstdint>

/// One sample of the local date and time, as the logger takes it.
struct clock_reading {
  std::uint8_t hundredths = 0;
  std::uint8_t seconds = 0;
  std::uint8_t minutes = 0;
  std::uint8_t hours = 0;
  std::uint8_t day = 1;          // day of the month, 1 to 31
  std::uint8_t day_of_week = 0;  // 0 is Sunday; nothing reads it
  std::uint16_t year = 1980;     // full year
  std::uint8_t month = 1;        // 1 to 12
};
