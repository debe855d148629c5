#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writers of numbers into a buffer, each giving exactly the text of the printf conversion
// named beside it. Each returns the position after what it wrote.

/// "%lu" (or "%llu")
char* put_unsigned(char* out, unsigned long long value);

/// "%2.2d"
char* put_two_digits(char* out, int value);

/// Longest text put_fixed3 writes.
inline constexpr std::size_t longest_fixed3 = 320;

/// "%.3f", with the same rounding.
char* put_fixed3(char* out, double value);

/// Seconds as hours:minutes:seconds.hundredths, each part truncated toward zero.
std::string format_duration(double seconds);
/// Longest text of a duration.
inline constexpr std::size_t longest_duration = 440;
/// Writes format_duration of the seconds at `out`; returns the position after it.
char* put_duration(char* out, double seconds);

/// A whole number of hundredths of a second as format_duration shows a duration, exactly:
/// hours:minutes:seconds.hundredths.
std::string format_hundredths(std::uint64_t hundredths);

/// "" for a count of exactly 1, "s" otherwise.
const char* plural_suffix(std::uint32_t count);
