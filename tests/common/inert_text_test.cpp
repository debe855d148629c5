/*
 * Checks append_inert() and make_inert(), which replace control characters by blanks without
 * changing the length of the text. One table of cases runs through both functions, a second test
 * cuts a two-byte control at the given size, and the last compares make_inert() with a plain
 * byte-by-byte model.
 */
#include "common/inert_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A C1 control takes two bytes in UTF-8, C2 followed by 80 to 9F, and becomes two blanks; either
// byte alone stays. In the last case the first C2 is followed by another C2 and stays, while the
// second forms a pair with 85.
const struct {
  std::string text;
  std::string shown;
} inert_cases[] = {
    {"plain text", "plain text"},
    {"tab\there", "tab here"},
    {"\x1b[2J\x1b]0;title\x07", " [2J ]0;title "},
    {"line\r\nend\x7f", "line  end "},
    {std::string("\x01\x1f\x20\x7e", 4), "  \x20\x7e"},
    {"c1 \xc2\x85 and \xc2\x9b and \xc2\x80", "c1    and    and   "},
    {"no-break \xc2\xa0 stays", "no-break \xc2\xa0 stays"},
    {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
    {"lone \x85 and \xc2 end \xc2", "lone \x85 and \xc2 end \xc2"},
    {"\xc2\xc2\x85", "\xc2  "},
};

TEST(inert_text, shows_each_control_byte_as_one_blank_and_keeps_the_rest) {
  for (const auto& c : inert_cases) {
    // The bracket shows that appending keeps what the string already holds.
    std::string appended = "[";
    append_inert(appended, c.text.data(), c.text.size());
    EXPECT_EQ(appended, "[" + c.shown) << c.text;

    std::string in_place = c.text;
    make_inert(in_place.data(), in_place.size());
    EXPECT_EQ(in_place, c.shown) << c.text;
  }
}

TEST(inert_text, a_c1_pair_cut_by_the_size_keeps_its_first_byte) {
  std::string text = "a\xc2\x85";
  // The size ends the text after C2, so the 85 behind it must be neither read as its partner nor
  // blanked.
  make_inert(text.data(), 2);
  EXPECT_EQ(text, "a\xc2\x85");
  std::string appended;
  append_inert(appended, "a\xc2\x85");
  EXPECT_EQ(appended, "a  ");
}

// The quick look for bytes that need a blank goes a word or sixteen bytes at a time; every
// byte value at every position of texts of many lengths is blanked as one byte at a time
// would blank it, and nothing outside the text is touched.
TEST(inert_text, every_byte_at_every_position_of_any_length_is_judged_alike) {
  const auto blank_one_at_a_time = [](std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      const bool c1 = byte == 0xc2 && i + 1 < text.size() &&
                      static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                      static_cast<unsigned char>(text[i + 1]) <= 0x9f;
      if (c1) {
        text[i] = text[i + 1] = ' ';
        // Steps over the second byte of the pair, which is already blank.
        ++i;
      } else if (byte < 0x20 || byte == 0x7f) {
        text[i] = ' ';
      }
    }
    return text;
  };
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (int value = 0; value < 256; ++value) {
        std::string text(length, 'x');
        text[at] = static_cast<char>(value);
        // The 9B completes a C1 pair when the byte tried is C2, so pairs are tested at each
        // offset.
        if (at + 1 < length) text[at + 1] = '\x9b';
        // The brackets lie just outside the range passed on, so a write past either end shows.
        std::string guarded = "[" + text + "]";
        make_inert(guarded.data() + 1, length);
        ASSERT_EQ(guarded, "[" + blank_one_at_a_time(text) + "]")
            << "length " << length << " at " << at << " byte " << value;
      }
    }
  }
}

}  // namespace
