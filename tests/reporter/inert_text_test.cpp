/*
 * Puts one table of texts through append_inert, which adds to a string, and make_inert, which
 * rewrites a buffer in place, and expects the same bytes from both, as many as went in.
 */
#include "reporter/inert_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
  // Size 2 ends between the two bytes of the pair, so \xc2 counts as a lone byte and stays, and
  // \x85 past the size is not touched.
  make_inert(text.data(), 2);
  EXPECT_EQ(text, "a\xc2\x85");
  std::string appended;
  append_inert(appended, "a\xc2\x85");
  EXPECT_EQ(appended, "a  ");
}

}  // namespace
