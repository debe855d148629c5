#pragma once

#include <cstddef>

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
