#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/// A table's match key, folded as folded_compare folds it and laid out in whole words so that
/// keys are compared and hashed a word at a time: the first 15 characters of the program name,
/// then a mark that is 1 for a longer name, then for a task the first 10 characters of the
/// argument string, the rest zero. Two runs fall to one entry exactly when their keys are
/// equal and, where the mark is set, their whole names are equal under folded_compare too.
template <std::size_t word_count>
struct folded_key {
  static constexpr std::size_t name_room = 15;
  static constexpr std::size_t argument_offset = 16;

  alignas(8) unsigned char bytes[8 * word_count];

  bool operator==(const folded_key& other) const {
    return std::memcmp(bytes, other.bytes, sizeof bytes) == 0;
  }

  /// True when the name is longer than the key holds.
  bool has_long_name() const { return bytes[name_room] != 0; }

  std::uint32_t hash() const {
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < word_count; ++i) {
      std::uint64_t w;
      std::memcpy(&w, bytes + 8 * i, 8);
      h = (h ^ w) * 0x9e3779b97f4a7c15ull;
      h ^= h >> 29;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }
};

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

namespace folded_key_detail {

// strnlen for the few characters of a key, without a call.
inline std::size_t short_length(const char* text, std::size_t limit) {
  std::size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return length;
}

template <std::size_t word_count>
void fold_in_place(folded_key<word_count>& key) {
  for (std::size_t i = 0; i < word_count; ++i) {
    std::uint64_t w;
    std::memcpy(&w, key.bytes + 8 * i, 8);
    w = fold_word(w);
    std::memcpy(key.bytes + 8 * i, &w, 8);
  }
}

template <std::size_t word_count>
void put_name(folded_key<word_count>& key, const char* program_name) {
  constexpr std::size_t room = folded_key<word_count>::name_room;
  std::memset(key.bytes, 0, sizeof key.bytes);
  const std::size_t length = short_length(program_name, room + 1);
  std::memcpy(key.bytes, program_name, length < room ? length : room);
  key.bytes[room] = length > room ? 1 : 0;
}

}  // namespace folded_key_detail

/// The key of a program table entry.
using program_key = folded_key<2>;
/// The key of a task table entry.
using task_key = folded_key<4>;

inline program_key make_program_key(const char* program_name) {
  program_key key;
  folded_key_detail::put_name(key, program_name);
  folded_key_detail::fold_in_place(key);
  return key;
}

/// The key of a task whose argument strings match on their first `argument_length`
/// characters, at most 16.
inline task_key make_task_key(const char* program_name, const char* argument_string,
                              std::size_t argument_length) {
  task_key key;
  folded_key_detail::put_name(key, program_name);
  std::memcpy(key.bytes + task_key::argument_offset, argument_string,
              folded_key_detail::short_length(argument_string, argument_length));
  folded_key_detail::fold_in_place(key);
  return key;
}
