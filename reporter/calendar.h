#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// Length of each month, January first; February counted with 28 days.
extern const std::int16_t days_in_month[12];

/// Days of the months before each month in a year of 365 days, January first.
extern std::int16_t days_before_month[12];

/// Names of the months by number; entry 0 has none.
extern const char* const month_name[13];

/// Fills days_before_month from days_in_month; runs once at start.
void build_days_before_month();

/// Day number of a date whose year is given as the logs hold it (the year minus 1900).
/// Consecutive dates differ by 1; every real date is at least 1, so 0 means no day.
std::uint32_t day_number(std::int16_t month, std::int16_t day, std::int16_t year);

/// The smaller and the larger of two day numbers.
std::uint32_t min_day(std::uint32_t a, std::uint32_t b);
std::uint32_t max_day(std::uint32_t a, std::uint32_t b);

/// The date of a day number as "4 January 1988"; day 0 is "0 January 1900".
std::string format_date(std::uint32_t day);
/// Writes format_date to standard output.
void print_date(std::uint32_t day);

/// Seconds as hours:minutes:seconds.hundredths, each part truncated toward zero.
std::string format_duration(double seconds);
/// Longest text of a duration.
inline constexpr std::size_t longest_duration = 440;
/// Writes format_duration of the seconds at `out`; returns the position after it.
char* put_duration(char* out, double seconds);
/// Writes format_duration to standard output.
void print_duration(double seconds);

/// "" for a count of exactly 1, "s" otherwise.
const char* plural_suffix(std::uint32_t count);
