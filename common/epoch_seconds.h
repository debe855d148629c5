#pragma once

#include <cstdint>

#include "common/clock_reading.h"

/// Days from 1 January 1970 to the given date in the Gregorian calendar, leap days counted.
/// Months outside 1 to 12 roll into the years around, days outside the month into the months
/// around, so any numbers give a definite answer.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day);

/// The weekday of the date that lies the given number of days after 1 January 1970, a
/// Thursday: 0 for Monday to 6 for Sunday, for dates before 1970 too.
int weekday_from_days(std::int64_t days);

/// Seconds since the start of 31 December 1969 for a date and time given field by field.
/// Only differences are meaningful.
double epoch_seconds_of(std::int64_t year, std::int64_t month, std::int64_t day, int hours,
                        int minutes, int seconds, int hundredths);

/// Epoch seconds of one reading.
double epoch_seconds(const clock_reading& reading);

/// Seconds from the earlier reading to the later one; negative when the clock went back.
double elapsed_seconds(const clock_reading& later, const clock_reading& earlier);

/// A date in the Gregorian calendar.
struct civil_date {
  std::int64_t year;
  int month;  ///< 1 to 12
  int day;    ///< 1 to 31
};

/// The date that lies the given number of days after 1 January 1970; the inverse of
/// days_from_civil for every real date.
civil_date civil_from_days(std::int64_t days);
