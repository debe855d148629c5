#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/count/hundredths.h"

// Writers of numbers into a buffer, each giving exactly the text of the printf conversion
// named beside it. Each returns the position after what it wrote.

/// "%lu" (or "%llu")
char* put_unsigned(char* out, unsigned long long value);
/// The decimal digits of a 128-bit value.
char* put_wide_unsigned(char* out, wide_unsigned value);

/// "%2.2d"
char* put_two_digits(char* out, int value);

/// Longest text put_fixed3 writes.
inline constexpr std::size_t longest_fixed3 = 320;

/// "%.3f", with the same rounding.
char* put_fixed3(char* out, double value);

/// A time as hours:minutes:seconds.hundredths ("%d:%2.2d:%2.2d.%2.2d"), each of the first
/// three cut toward zero from the time itself; the hundredths are those above the whole
/// second below it, so a negative time shows negative minutes and seconds and positive
/// hundredths (-90.5 s as 0:-01:-30.50). Hours are not folded into days.
std::string format_duration(hundredths time);
/// Longest text of a duration.
inline constexpr std::size_t longest_duration = 64;
/// Writes format_duration of the time at `out`; returns the position after it.
char* put_duration(char* out, hundredths time);

/// The time in seconds with two decimals, exactly ("-5.13"), as "%.2f" prints the decimal
/// value; zero has no sign.
std::string format_seconds(hundredths time);
/// Longest text of format_seconds.
inline constexpr std::size_t longest_seconds = 48;
/// Writes format_seconds of the time at `out`; returns the position after it.
char* put_seconds(char* out, hundredths time);

/// A whole number of hundredths of a second as format_duration shows a duration, exactly:
/// hours:minutes:seconds.hundredths.
std::string format_hundredths(std::uint64_t hundredths);

/// "" for a count of exactly 1, "s" otherwise.
const char* plural_suffix(std::uint32_t count);
