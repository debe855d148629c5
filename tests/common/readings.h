/*
 * Builds clock readings for the tests from plain int fields. The casts narrow without a range
 * check, so the year must fit 16 bits and the other fields 8.
 */
#pragma once

#include "common/clock_reading.h"

/// A clock reading of the given local date and time.
inline clock_reading at(int year, int month, int day, int hours, int minutes, int seconds,
                        int hundredths) {
  clock_reading r;
  r.year = static_cast<std::uint16_t>(year);
  r.month = static_cast<std::uint8_t>(month);
  r.day = static_cast<std::uint8_t>(day);
  r.hours = static_cast<std::uint8_t>(hours);
  r.minutes = static_cast<std::uint8_t>(minutes);
  r.seconds = static_cast<std::uint8_t>(seconds);
  r.hundredths = static_cast<std::uint8_t>(hundredths);
  return r;
}
