#pragma once

#include <cmath>
#include <compare>
#include <cstdint>
#include <stdexcept>

// 128-bit integers made of two 64-bit words, for compilers without a native 128-bit type.
// They have the operations that the sums of elapsed times and their printing use, with the
// native type's results; a result beyond 128 bits throws std::overflow_error instead of
// wrapping.

namespace word_pair {

/// The 128 bits as two words; a signed value is held in two's complement.
struct bits {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend constexpr bool operator==(bits, bits) = default;
};

constexpr bits add(bits a, bits b) {
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1u : 0u), low};
}
constexpr bits negate(bits a) { return add({~a.high, ~a.low}, {0, 1}); }
constexpr bool below(bits a, bits b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }
constexpr bits shifted_left(bits a, unsigned by) {
  if (by == 0) return a;
  if (by >= 128) return {};
  if (by >= 64) return {a.low << (by - 64), 0};
  return {a.high << by | a.low >> (64 - by), a.low << by};
}

/// The 128-bit product of two words, from their 32-bit halves.
constexpr bits product(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & 0xffffffffu, a_high = a >> 32;
  const std::uint64_t b_low = b & 0xffffffffu, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t middle = (low_low >> 32) + (a_high * b_low & 0xffffffffu) + a_low * b_high;
  return {a_high * b_high + (a_high * b_low >> 32) + (middle >> 32),
          (middle << 32) | (low_low & 0xffffffffu)};
}

/// The product of two magnitudes, or overflow_error past 128 bits.
constexpr bits checked_product(bits a, bits b) {
  if (a.high != 0 && b.high != 0) throw std::overflow_error("128-bit product");
  if (a.high != 0) return checked_product(b, a);
  // a fits one word: a * (b.high * 2^64 + b.low).
  const bits low = product(a.low, b.low);
  const bits high = product(a.low, b.high);
  const std::uint64_t top = low.high + high.low;
  if (high.high != 0 || top < low.high) throw std::overflow_error("128-bit product");
  return {top, low.low};
}

/// Quotient and remainder of magnitudes, bit by bit: only printing divides.
struct division {
  bits quotient;
  bits remainder;
};
constexpr division divide(bits dividend, bits divisor) {
  if (divisor == bits{}) throw std::domain_error("division by zero");
  division result;
  for (int bit = 127; bit >= 0; --bit) {
    // Before it doubles, the remainder is at most the dividend halved: it stays in 128 bits.
    result.remainder = shifted_left(result.remainder, 1);
    const std::uint64_t word = bit >= 64 ? dividend.high : dividend.low;
    result.remainder.low |= word >> (bit % 64) & 1u;
    result.quotient = shifted_left(result.quotient, 1);
    if (!below(result.remainder, divisor)) {
      result.remainder = add(result.remainder, negate(divisor));
      result.quotient.low |= 1u;
    }
  }
  return result;
}

/// The magnitude as the nearest double, rounded once as a native conversion rounds.
inline double nearest_double(bits magnitude) {
  if (magnitude.high == 0) return static_cast<double>(magnitude.low);
  // The top 64 bits, and a sticky bit for any below them, so that halves round as exactly.
  unsigned drop = 0;
  std::uint64_t top = magnitude.high;
  while ((top >> 63) == 0) {
    top <<= 1;
    ++drop;
  }
  // `drop` bits of low move up into top; 64 - drop stay below.
  const unsigned below_count = 64 - drop;
  if (drop != 0) top |= magnitude.low >> below_count;
  const std::uint64_t lost =
      below_count == 64 ? magnitude.low : magnitude.low & ((std::uint64_t{1} << below_count) - 1);
  if (lost != 0) top |= 1u;
  return std::ldexp(static_cast<double>(top), static_cast<int>(below_count));
}

}  // namespace word_pair

class pair_unsigned;

/// A signed integer of 128 bits in two words.
class pair_integer {
 public:
  constexpr pair_integer() = default;
  constexpr pair_integer(std::int64_t value)  // NOLINT: converts as a native integer does
      : bits_{value < 0 ? ~std::uint64_t{0} : 0, static_cast<std::uint64_t>(value)} {}
  static constexpr pair_integer from_bits(word_pair::bits bits) {
    pair_integer value;
    value.bits_ = bits;
    return value;
  }
  constexpr word_pair::bits raw() const { return bits_; }
  constexpr bool negative() const { return (bits_.high >> 63) != 0; }
  /// The absolute value as unsigned bits (2^127 for the smallest value).
  constexpr word_pair::bits magnitude() const {
    return negative() ? word_pair::negate(bits_) : bits_;
  }

  constexpr pair_integer& operator+=(pair_integer other) {
    const word_pair::bits sum = word_pair::add(bits_, other.bits_);
    // Two addends of one sign whose sum has the other overflowed.
    if (negative() == other.negative() && ((sum.high >> 63) != 0) != negative()) {
      throw std::overflow_error("128-bit sum");
    }
    bits_ = sum;
    return *this;
  }
  constexpr pair_integer operator-() const {
    if (bits_ == word_pair::bits{std::uint64_t{1} << 63, 0}) {
      throw std::overflow_error("128-bit negation");
    }
    return from_bits(word_pair::negate(bits_));
  }
  friend constexpr pair_integer operator+(pair_integer a, pair_integer b) { return a += b; }
  friend constexpr pair_integer operator-(pair_integer a, pair_integer b) {
    if (b.bits_ == word_pair::bits{std::uint64_t{1} << 63, 0}) {
      if (!a.negative()) throw std::overflow_error("128-bit difference");
      return from_bits(word_pair::add(a.bits_, b.bits_));  // a + 2^127, which fits
    }
    return a + -b;
  }
  friend constexpr pair_integer operator*(pair_integer a, pair_integer b) {
    return signed_result(word_pair::checked_product(a.magnitude(), b.magnitude()),
                         a.negative() != b.negative());
  }
  /// Quotient cut toward zero, as native division.
  friend constexpr pair_integer operator/(pair_integer a, pair_integer b) {
    return signed_result(word_pair::divide(a.magnitude(), b.magnitude()).quotient,
                         a.negative() != b.negative());
  }
  /// Remainder of the sign of the dividend, as native division.
  friend constexpr pair_integer operator%(pair_integer a, pair_integer b) {
    return signed_result(word_pair::divide(a.magnitude(), b.magnitude()).remainder, a.negative());
  }
  friend constexpr pair_integer operator<<(pair_integer a, int by) {
    return from_bits(word_pair::shifted_left(a.bits_, static_cast<unsigned>(by)));
  }

  friend constexpr bool operator==(pair_integer a, pair_integer b) { return a.bits_ == b.bits_; }
  friend constexpr std::strong_ordering operator<=>(pair_integer a, pair_integer b) {
    if (a.negative() != b.negative()) {
      return a.negative() ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // Of one sign, two's complement orders as unsigned.
    if (a.bits_ == b.bits_) return std::strong_ordering::equal;
    return word_pair::below(a.bits_, b.bits_) ? std::strong_ordering::less
                                              : std::strong_ordering::greater;
  }

  /// The low 64 bits, as a native narrowing cast keeps them.
  explicit constexpr operator std::int64_t() const { return static_cast<std::int64_t>(bits_.low); }
  explicit constexpr operator int() const { return static_cast<int>(bits_.low); }
  explicit operator double() const {
    const double magnitude_value = word_pair::nearest_double(magnitude());
    return negative() ? -magnitude_value : magnitude_value;
  }

 private:
  static constexpr pair_integer signed_result(word_pair::bits magnitude, bool negative_result) {
    const bool fits = (magnitude.high >> 63) == 0 ||
                      (negative_result && magnitude == word_pair::bits{std::uint64_t{1} << 63, 0});
    if (!fits) throw std::overflow_error("128-bit result");
    return from_bits(negative_result ? word_pair::negate(magnitude) : magnitude);
  }

  word_pair::bits bits_;
};

/// An unsigned integer of 128 bits in two words, for the digits of a magnitude.
class pair_unsigned {
 public:
  constexpr pair_unsigned() = default;
  constexpr pair_unsigned(std::uint64_t value) : bits_{0, value} {}  // NOLINT: as a native one
  /// The bits of a value that is not negative.
  explicit constexpr pair_unsigned(pair_integer value) : bits_(value.raw()) {}

  friend constexpr pair_unsigned operator/(pair_unsigned a, pair_unsigned b) {
    return of(word_pair::divide(a.bits_, b.bits_).quotient);
  }
  friend constexpr pair_unsigned operator%(pair_unsigned a, pair_unsigned b) {
    return of(word_pair::divide(a.bits_, b.bits_).remainder);
  }
  friend constexpr bool operator==(pair_unsigned a, pair_unsigned b) { return a.bits_ == b.bits_; }
  friend constexpr std::strong_ordering operator<=>(pair_unsigned a, pair_unsigned b) {
    if (a.bits_ == b.bits_) return std::strong_ordering::equal;
    return word_pair::below(a.bits_, b.bits_) ? std::strong_ordering::less
                                              : std::strong_ordering::greater;
  }
  /// The low 64 bits.
  explicit constexpr operator unsigned long long() const { return bits_.low; }
  explicit constexpr operator int() const { return static_cast<int>(bits_.low); }

 private:
  static constexpr pair_unsigned of(word_pair::bits bits) {
    pair_unsigned value;
    value.bits_ = bits;
    return value;
  }
  word_pair::bits bits_;
};
