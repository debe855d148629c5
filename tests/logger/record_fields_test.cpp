#include "logger/record_fields.h"

#include <gtest/gtest.h>

namespace {

TEST(record_fields, bytes_a_terminal_obeys_become_blanks_and_the_rest_stays) {
  const struct {
    std::string text;
    std::size_t limit;
    std::string field;
  } cases[] = {
      {"a\tb\nc\rd\x7f"
       "e",
       100, "a b c d e"},
      {"caf\xc3\xa9 \xe2\x82\xac", 100, "caf\xc3\xa9 \xe2\x82\xac"},
      // C1 controls in UTF-8: both bytes blank, so the field keeps its length.
      {"x\xc2\x9b"
       "31my\xc2\x80z\xc2\x9f",
       100, "x  31my  z  "},
      // C2 before anything but 80 to 9F is a character (NBSP, inverted exclamation mark).
      {"\xc2\xa0\xc2\xa1\xc2", 100, "\xc2\xa0\xc2\xa1\xc2"},
      // A continuation byte alone is no control.
      {"\x9b[31m", 100, "\x9b[31m"},
      {std::string(70, 'x'), record_name_limit, std::string(63, 'x')},
      {std::string(10'000, 'y'), record_arguments_limit, std::string(127, 'y')},
      // A C1 control that the cut would split goes whole.
      {std::string(126, 'y') + "\xc2\x9b", record_arguments_limit, std::string(126, 'y')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record_field(c.text, c.limit), c.field) << testing::PrintToString(c.text);
  }
}

TEST(record_fields, a_cut_never_splits_a_valid_utf8_character) {
  const std::string y(125, 'y');
  const struct {
    std::string text;
    std::string field;  // cut at record_arguments_limit (127)
  } cases[] = {
      {y + "y\xc3\xa9", y + "y"},          // two bytes across the cut
      {y + "\xc3\xa9", y + "\xc3\xa9"},    // two bytes that end at the cut
      {y + "\xe2\x82\xac", y},             // three bytes, the cut after the second
      {y + "y\xe2\x82\xac", y + "y"},      // three bytes, the cut after the first
      {y + "y\xf0\x9f\x98\x80", y + "y"},  // four bytes, the cut after the first
      {y.substr(1) + "\xf0\x9f\x98\x80", y.substr(1)},
      // Bytes that are not valid UTF-8 are cut where the limit falls.
      {y + "y\xc3z", y + "y\xc3"},               // a first byte without its continuation
      {y + "\x82\x82\x82", y + "\x82\x82"},      // continuation bytes alone
      {y + "\xe0\x80\x80", y + "\xe0\x80"},      // an overlong form
      {y + "\xed\xa0\x80", y + "\xed\xa0"},      // a surrogate
      {y + "y\xc0\xaf", y + "y\xc0"},            // an overlong two-byte form
      {y + "\xf5\x80\x80\x80", y + "\xf5\x80"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record_field(c.text, record_arguments_limit), c.field)
        << testing::PrintToString(c.text);
  }
  // The program name's cut keeps characters whole the same way.
  EXPECT_EQ(record_field(std::string(62, 'n') + "\xc3\xa9", record_name_limit),
            std::string(62, 'n'));
}

}  // namespace
