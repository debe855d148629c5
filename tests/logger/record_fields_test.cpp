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
      // The cut comes first: a C1 control cut in two leaves its first byte, no control.
      {std::string(126, 'y') + "\xc2\x9b", record_arguments_limit, std::string(126, 'y') + "\xc2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record_field(c.text, c.limit), c.field) << testing::PrintToString(c.text);
  }
}

}  // namespace
