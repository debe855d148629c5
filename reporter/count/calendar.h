#pragma once

#include <cstdint>
#include <string>

#include "common/epoch_seconds.h"

/// Names of the months by number; entry 0 has none.
extern const char* const month_name[13];

/// Day number of a date whose year is given as the logs hold it (the year minus 1900).
/// Consecutive dates differ by 1; every real date is at least 1, so 0 means no day.
std::uint32_t day_number(std::int16_t month, std::int16_t day, std::int16_t year);

/// The smaller and the larger of two day numbers.
std::uint32_t min_day(std::uint32_t a, std::uint32_t b);
std::uint32_t max_day(std::uint32_t a, std::uint32_t b);

/// The date of a day number as "4 January 1988"; day 0 is "0 January 1900".
std::string format_date(std::uint32_t day);
/// Days from 1 January 1970 to the date of a day number, as days_from_civil counts them
/// (date_of_day tells which day 0 and the wrapped numbers stand for).
std::int64_t days_since_1970(std::uint32_t day);
/// The calendar date of a day number (day 0 is 0 January 1900 only in format_date; here
/// it is the day before day 1, 31 December 1899).
civil_date date_of_day(std::uint32_t day);
