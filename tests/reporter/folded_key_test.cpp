/*
 * Checks that the keys used for matching agree with the plain comparison of the texts. It goes
 * from the bottom up: fold_word against fold_byte, then keys against folded_compare, then keys
 * read from fixed buffers against keys made from strings. Keys replace a comparison of the texts,
 * so a difference at any of these levels would join or split tasks.
 */
#include "reporter/read/folded_key.h"

#include <gtest/gtest.h>

#include <cstring>

#include "reporter/read/folded_compare.h"

namespace {

TEST(folded_key, folds_every_byte_in_every_position_as_fold_byte_does) {
  for (int position = 0; position < 8; ++position) {
    for (int value = 0; value < 256; ++value) {
      // The other bytes include '@' and '[', which stand just outside the capital letters, and
      // bytes with the high bit set, so a carry from one byte of the word into the next would
      // show.
      unsigned char bytes[8] = {'A', 'z', 0x80, 0xff, '@', '[', 'Z', 0};
      bytes[position] = static_cast<unsigned char>(value);
      std::uint64_t word;
      // Copying in and out keeps byte i at place i on a host of either byte order.
      std::memcpy(&word, bytes, 8);
      word = fold_word(word);
      unsigned char folded[8];
      std::memcpy(folded, &word, 8);
      for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(folded[i], fold_byte(bytes[i])) << "byte " << value << " at " << position;
      }
    }
  }
}

TEST(folded_key, keys_are_equal_exactly_when_the_tables_match_the_runs) {
  struct key_case {
    const char* name_a;
    const char* arguments_a;
    const char* name_b;
    const char* arguments_b;
  };
  const key_case cases[] = {
      {"EDIT", "REPORT.TXT", "edit", "report.txt"},
      {"EDIT", "report.txt1", "edit", "REPORT.TXT2"},
      {"edit", "report.tx", "edit", "report.txt"},
      {"A_B", "", "AAB", ""},
      {"calc", "", "calculate", ""},
      {"edit", "", "edit", " "},
      {"fifteen_chars_x", "a", "FIFTEEN_CHARS_X", "A"},
      {"fifteen_chars_x", "a", "fifteen_chars_xy", "a"},
      {"sixteen_chars_xy", "", "sixteen_chars_xz", ""},
      {"\xc9", "", "\xe9", ""},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(std::string(c.name_a) + "|" + c.arguments_a + " vs " + c.name_b + "|" +
                 c.arguments_b);
    const bool names_match = folded_compare(c.name_a, c.name_b) == 0;
    // Arguments count up to ten characters: report.txt1 and REPORT.TXT2 match, while report.tx,
    // one character short, does not match report.txt.
    const bool tasks_match = names_match && folded_compare(c.arguments_a, c.arguments_b, 10) == 0;
    const task_key task_a = make_task_key(c.name_a, c.arguments_a, 10);
    const task_key task_b = make_task_key(c.name_b, c.arguments_b, 10);
    const program_key program_a = make_program_key(c.name_a);
    const program_key program_b = make_program_key(c.name_b);
    // A long name is matched by its key and then by the whole name.
    const bool long_names = task_a.has_long_name();
    // For a long name equal keys do not settle the match, so the names are compared too; for other
    // names the keys must decide alone.
    EXPECT_EQ(task_a == task_b && (!long_names || names_match), tasks_match);
    EXPECT_EQ(program_a == program_b && (!long_names || names_match), names_match);
    // Equal keys with different hashes would be missed in a hash table. Different keys may share a
    // hash, so that is not checked.
    if (task_a == task_b) {
      EXPECT_EQ(task_a.hash(), task_b.hash());
    }
  }
}

// Run records keep their fields in fixed buffers whose bytes after the zero byte are left
// from earlier records; the keys read from them a word at a time are those of the texts.
TEST(folded_key, keys_of_fixed_buffers_ignore_what_follows_the_zero_byte) {
  // The longest name has 15 characters and fills the 16-byte buffer together with its zero byte.
  const char* const names[] = {"", "a", "Edit", "seven_7", "eight_88", "ABCDEFGHIJKLMNO", "x\xff"};
  const char* const arguments[] = {"",           "a",        "REPORT.TXT", "report.txt1",
                                   "seven_7",    "eight_88", "nine_999",   "0123456789ABCDEF",
                                   "-l \x80\xff"};
  for (const char fill : {'\0', 'Q', '\xff'}) {
    for (const char* name : names) {
      for (const char* argument : arguments) {
        char name_buffer[16];
        char argument_buffer[128];
        std::memset(name_buffer, fill, sizeof name_buffer);
        std::memset(argument_buffer, fill, sizeof argument_buffer);
        // The zero byte is copied with the text, and the fill stays behind it.
        std::memcpy(name_buffer, name, std::strlen(name) + 1);
        std::memcpy(argument_buffer, argument, std::strlen(argument) + 1);
        SCOPED_TRACE(std::string(name) + "|" + argument + " fill " + std::to_string(fill));
        EXPECT_EQ(make_program_key_fixed(name_buffer), make_program_key(name));
        // The lengths lie on and off the 8-byte word boundaries, and 16 takes in the whole of the
        // longest argument.
        for (const std::size_t length :
             {std::size_t{0}, std::size_t{3}, std::size_t{8}, std::size_t{10}, std::size_t{16}}) {
          EXPECT_EQ(make_task_key_fixed(name_buffer, argument_buffer, length),
                    make_task_key(name, argument, length))
              << length;
        }
      }
    }
  }
}

}  // namespace
