/*
 * Checks the 128-bit integers built from two 64-bit words, first against worked decimal and limit
 * values, then against the compiler's own 128-bit type where it has one. Values are made from raw
 * words with of_bits and turned into text by digits, which itself uses the division and remainder
 * under test. For the comparison, native_of and pair_of carry the same bit pattern between the two
 * types, so that one result can be computed both ways. A signed result that does not fit is
 * expected to throw, not to wrap.
 */
#include "reporter/count/hundredths_fallback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

// The two-word integers stand in for the native 128-bit ones where a compiler has none;
// they are built and checked on every host, against the native type where there is one.

namespace {

constexpr std::uint64_t all_ones = ~std::uint64_t{0};
constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;

pair_integer of_bits(std::uint64_t high, std::uint64_t low) {
  return pair_integer::from_bits({high, low});
}

// The decimal digits of a value, by the division and remainder that printing uses.
std::string digits(pair_integer value) {
  const bool negative = value < 0;
  // The magnitude is read as unsigned because that of the smallest value, 2^127, has no positive
  // signed form.
  pair_unsigned magnitude(pair_integer::from_bits(value.magnitude()));
  std::string text;
  // The body runs once even for zero, which gives "0". Remainders come lowest digit first, so each
  // goes in at the front.
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10u)));
    magnitude = magnitude / 10u;
  } while (magnitude > 0u);
  return negative ? "-" + text : text;
}

TEST(pair_integer, sums_products_and_digits_past_64_bits) {
  const pair_integer two_to_64 = of_bits(1, 0);
  EXPECT_EQ(digits(two_to_64), "18446744073709551616");
  EXPECT_EQ(digits(pair_integer{std::numeric_limits<std::int64_t>::max()} + 1),
            "9223372036854775808");
  EXPECT_EQ(digits(pair_integer{std::numeric_limits<std::int64_t>::min()} - 1),
            "-9223372036854775809");
  EXPECT_EQ(digits(of_bits(all_ones >> 1, all_ones)), "170141183460469231731687303715884105727");
  EXPECT_EQ(digits(of_bits(sign_bit, 0)), "-170141183460469231731687303715884105728");
  // 10^12 hundredths, the most a record holds, times 10^14 records.
  const pair_integer sum = pair_integer{1000000000000} * pair_integer{100000000000000};
  EXPECT_EQ(digits(sum), "100000000000000000000000000");
  // 10^26 is 360000 * 277777777777777777777 + 280000.
  EXPECT_EQ(digits(sum / 360000), "277777777777777777777");
  EXPECT_EQ(digits(sum % 360000), "280000");
  // Division truncates toward zero and the remainder takes the dividend's sign: 7 *
  // 14285714285714285714285714 is 10^26 - 2, which leaves -2.
  EXPECT_EQ(digits(-sum / 7), "-14285714285714285714285714");
  EXPECT_EQ(digits(-sum % 7), "-2");
  EXPECT_LT(-sum, pair_integer{-1});
  EXPECT_GT(sum, pair_integer{std::numeric_limits<std::int64_t>::max()});
  // 10^26 has no exact double, so the conversion must round to the same neighbour as the literal.
  EXPECT_EQ(static_cast<double>(sum), 1e26);
  EXPECT_EQ(static_cast<double>(-two_to_64), -18446744073709551616.0);
  // Narrowing keeps the low word: 2^64 + 5 becomes 5.
  EXPECT_EQ(static_cast<std::int64_t>(two_to_64 + 5), 5);
  // An unsigned divisor of the top bit.
  const pair_unsigned top_bit(of_bits(sign_bit, 0));
  const pair_unsigned all(of_bits(all_ones, all_ones));
  // 2^128 - 1 is once 2^127, with 2^127 - 1 left over.
  EXPECT_EQ(all / top_bit, 1u);
  EXPECT_EQ(all % top_bit, pair_unsigned(of_bits(sign_bit - 1, all_ones)));
}

TEST(pair_integer, a_result_past_128_bits_throws) {
  const pair_integer largest = of_bits(all_ones >> 1, all_ones);
  const pair_integer smallest = of_bits(sign_bit, 0);
  EXPECT_THROW(static_cast<void>(largest + 1), std::overflow_error);
  EXPECT_THROW(static_cast<void>(smallest + -1), std::overflow_error);
  EXPECT_THROW(static_cast<void>(-smallest), std::overflow_error);
  EXPECT_THROW(static_cast<void>(pair_integer{0} - smallest), std::overflow_error);
  // 2^64 squared: both low words are zero, so the overflow shows only in the product of the high
  // words.
  EXPECT_THROW(static_cast<void>(of_bits(1, 0) * of_bits(1, 0)), std::overflow_error);
  // 2^63 * 2 * 2^63 is 2^127, one more than the largest value; with -2 below, the product is
  // exactly the smallest value and fits.
  EXPECT_THROW(static_cast<void>(of_bits(0, sign_bit) * pair_integer{2} * of_bits(0, sign_bit)),
               std::overflow_error);
  // The difference fits although -smallest does not, so subtraction cannot be a checked negation
  // followed by an addition.
  EXPECT_EQ(pair_integer{-1} - smallest, largest);
  EXPECT_EQ(of_bits(0, sign_bit) * pair_integer{-2} * of_bits(0, sign_bit), smallest);
  EXPECT_EQ(largest + smallest, pair_integer{-1});
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef __int128 native;
__extension__ typedef unsigned __int128 native_unsigned;

native native_of(pair_integer value) {
  const word_pair::bits bits = value.raw();
  // The words are joined as unsigned, so a set top bit is shifted without signed overflow; the
  // cast then reads it as the sign.
  return static_cast<native>(native_unsigned{bits.high} << 64 | bits.low);
}
pair_integer pair_of(native value) {
  const auto bits = static_cast<native_unsigned>(value);
  return of_bits(static_cast<std::uint64_t>(bits >> 64), static_cast<std::uint64_t>(bits));
}

// Every operation on every pair of a set of values around the words' edges and the
// doubles' rounding points gives the native result, or throws where the native one would
// leave 128 bits.
TEST(pair_integer, agrees_with_the_native_type) {
  std::vector<pair_integer> values;
  // Six high words with ten low words give 60 values, so 3600 pairs. With a high word of zero,
  // 2^53 + 1 and 2^63 + 2^10 lie halfway between two doubles and must round to the even one.
  for (const std::uint64_t high : {std::uint64_t{0}, std::uint64_t{1}, sign_bit - 1, sign_bit,
                                   all_ones, std::uint64_t{0x123456789abcdef}}) {
    for (const std::uint64_t low :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{360000},
          std::uint64_t{1} << 53 | 1, std::uint64_t{0x801}, sign_bit, sign_bit | 0x400, all_ones,
          all_ones - 0x3ff}) {
      values.push_back(of_bits(high, low));
    }
  }
  const native largest = static_cast<native>(~native_unsigned{0} >> 1);
  const native smallest = -largest - 1;
  for (const pair_integer a : values) {
    const native x = native_of(a);
    EXPECT_EQ(static_cast<double>(a), static_cast<double>(x));
    EXPECT_EQ(static_cast<std::int64_t>(a), static_cast<std::int64_t>(x));
    // Negating the smallest native value is undefined, so it is left out here; the test above
    // expects the throw.
    if (x != smallest) {
      EXPECT_EQ(-a, pair_of(-x));
    }
    for (const pair_integer b : values) {
      const native y = native_of(b);
      SCOPED_TRACE(digits(a) + " and " + digits(b));
      EXPECT_EQ(a < b, x < y);
      EXPECT_EQ(a == b, x == y);
      EXPECT_EQ(a > b, x > y);
      native sum = 0;
      // The builtin reports overflow by its return value, so the native side never runs into
      // undefined signed overflow.
      if (__builtin_add_overflow(x, y, &sum)) {
        EXPECT_THROW(static_cast<void>(a + b), std::overflow_error);
      } else {
        EXPECT_EQ(a + b, pair_of(sum));
      }
      native product = 0;
      if (__builtin_mul_overflow(x, y, &product)) {
        EXPECT_THROW(static_cast<void>(a * b), std::overflow_error);
      } else {
        EXPECT_EQ(a * b, pair_of(product));
      }
      // Division by zero and the smallest value over -1 have no defined native result to compare
      // with.
      if (y != 0 && !(x == smallest && y == -1)) {
        EXPECT_EQ(a / b, pair_of(x / y));
        EXPECT_EQ(a % b, pair_of(x % y));
      }
    }
  }
}
#endif

}  // namespace
