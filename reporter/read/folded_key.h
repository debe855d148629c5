#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

/// A table's match key, folded as folded_compare folds it and laid out in whole words so that
/// keys are compared and hashed a word at a time. As bytes in memory: the first 15 characters
/// of the program name, then a mark that is 1 for a longer name, then for a task the first
/// characters of the argument string that take part in the match, the rest zero. Two runs
/// fall to one entry exactly when their keys are equal and, where the mark is set, their
/// whole names are equal under folded_compare too.
template <std::size_t word_count>
struct folded_key {
  static constexpr std::size_t name_room = 15;
  static constexpr std::size_t argument_offset = 16;

  std::uint64_t word[word_count];

  bool operator==(const folded_key& other) const {
    bool equal = true;
    for (std::size_t i = 0; i < word_count; ++i) equal &= word[i] == other.word[i];
    return equal;
  }

  /// True when the name is longer than the key holds.
  bool has_long_name() const {
    unsigned char bytes[8];
    std::memcpy(bytes, &word[1], 8);
    return bytes[name_room - 8] != 0;
  }

  std::uint32_t hash() const {
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < word_count; ++i) {
      h = (h ^ word[i]) * 0x9e3779b97f4a7c15ull;
      h ^= h >> 29;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }
};

/// The key of a program table entry.
using program_key = folded_key<2>;
/// The key of a task table entry.
using task_key = folded_key<4>;

/// Eight bytes with the capitals A to Z turned into small letters and every other byte kept.
inline std::uint64_t fold_word(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t high = 0x8080808080808080ull;
  // Each byte's low seven bits plus a constant stays below 256, so no carry crosses bytes.
  const std::uint64_t low = w & ~high;
  const std::uint64_t from_a = low + (0x80 - 'A') * ones;      // high bit: at least 'A'
  const std::uint64_t past_z = low + (0x80 - 'Z' - 1) * ones;  // high bit: beyond 'Z'
  const std::uint64_t capitals = from_a & ~past_z & ~w & high;
  return w | (capitals >> 2);  // 0x80 >> 2 is the bit that makes a capital small
}

// The word-at-a-time keys below take a word's first byte for its lowest, as on every target.
static_assert(std::endian::native == std::endian::little, "keys are read low byte first");

namespace folded_key_detail {

// strnlen for the few characters of a key, without a call.
inline std::size_t short_length(const char* text, std::size_t limit) {
  std::size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return length;
}

// The key of texts of any length, put together byte by byte.
template <std::size_t word_count>
folded_key<word_count> key_of_bytes(const char* program_name, const char* argument_string,
                                    std::size_t argument_length) {
  constexpr std::size_t room = folded_key<word_count>::name_room;
  unsigned char bytes[8 * word_count] = {};
  const std::size_t length = short_length(program_name, room + 1);
  std::memcpy(bytes, program_name, length < room ? length : room);
  bytes[room] = length > room ? 1 : 0;
  if (argument_length > 0) {
    std::memcpy(bytes + folded_key<word_count>::argument_offset, argument_string,
                short_length(argument_string, argument_length));
  }
  folded_key<word_count> key;
  for (std::size_t i = 0; i < word_count; ++i) {
    std::memcpy(&key.word[i], bytes + 8 * i, 8);
    key.word[i] = fold_word(key.word[i]);
  }
  return key;
}

inline std::uint64_t load_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The bytes of a little-endian word before its first zero byte (and before byte `limit`),
// the others cleared.
inline std::uint64_t before_zero(std::uint64_t w, unsigned limit = 8) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t high = 0x8080808080808080ull;
  const std::uint64_t zeros = (w - ones) & ~w & high;  // exact up to the first zero byte
  const unsigned kept = zeros == 0 ? 8u : static_cast<unsigned>(std::countr_zero(zeros)) / 8;
  const unsigned bytes = kept < limit ? kept : limit;
  return bytes == 8 ? w : w & ((std::uint64_t{1} << (8 * bytes)) - 1);
}

}  // namespace folded_key_detail

inline program_key make_program_key(const char* program_name) {
  return folded_key_detail::key_of_bytes<2>(program_name, "", 0);
}

/// The key of a task whose argument strings match on their first `argument_length`
/// characters, at most 16.
inline task_key make_task_key(const char* program_name, const char* argument_string,
                              std::size_t argument_length) {
  return folded_key_detail::key_of_bytes<4>(program_name, argument_string, argument_length);
}

/// make_program_key of a name in a 16-byte buffer such as a run record's, which holds at most
/// 15 characters and a zero byte; read a word at a time, whatever follows the zero byte.
inline program_key make_program_key_fixed(const char (&program_name)[16]) {
  using namespace folded_key_detail;
  const std::uint64_t first = before_zero(load_word(program_name));
  const std::uint64_t second = first >> 56 == 0 ? 0 : before_zero(load_word(program_name + 8), 7);
  return program_key{{fold_word(first), fold_word(second)}};
}

/// make_task_key of a name in a 16-byte buffer and an argument string in a buffer of at
/// least 16 bytes, such as a run record's, matching on at most 16 characters.
template <std::size_t argument_size>
task_key make_task_key_fixed(const char (&program_name)[16],
                             const char (&argument_string)[argument_size],
                             std::size_t argument_length) {
  static_assert(argument_size >= 16);
  using namespace folded_key_detail;
  const program_key name = make_program_key_fixed(program_name);
  const unsigned first_limit = argument_length < 8 ? static_cast<unsigned>(argument_length) : 8;
  const std::uint64_t third = before_zero(load_word(argument_string), first_limit);
  const std::uint64_t fourth =
      argument_length <= 8 || third >> 56 == 0
          ? 0
          : before_zero(load_word(argument_string + 8), static_cast<unsigned>(argument_length - 8));
  return task_key{{name.word[0], name.word[1], fold_word(third), fold_word(fourth)}};
}
