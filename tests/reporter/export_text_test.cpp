/*
 * Checks the helpers that turn log text, numbers, dates and times into CSV, JSON and HTML text.
 * Most tests run a table of inputs and expected outputs through one append function. The UTF-8
 * tests come first, and the JSON and markup tables follow the same idea of a valid sequence: a
 * byte that begins none comes out as U+FFFD, one for each such byte.
 */
#include "reporter/output/export_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "reporter/count/calendar.h"
#include "reporter/log_checks.h"

namespace {

// The UTF-8 form of a code point, by the plain rules of the encoding.
std::string encode(std::uint32_t code) {
  // Nothing is refused here: a surrogate gets the ordinary three-byte form, U+D800 becoming ed a0
  // 80, so that the test can show utf8_sequence_length turning it down.
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    // For U+20AC the three lines give e2 (0xe0 with 2), 82 (0x80 with 2) and ac (0x80 with 0x2c).
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
  return out;
}

// The size is passed along with the bytes, so U+0000 counts as a sequence of one byte. The
// assertion stops at the first bad code point rather than reporting up to a million of them.
TEST(export_text, every_code_point_but_the_surrogates_is_one_valid_sequence) {
  for (std::uint32_t code = 0; code <= 0x10ffff; ++code) {
    const std::string bytes = encode(code);
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    ASSERT_EQ(utf8_sequence_length(bytes.data(), bytes.size()), surrogate ? 0 : bytes.size())
        << std::hex << code;
  }
}

TEST(export_text, forms_that_are_no_utf8_begin_no_sequence) {
  const char* const forms[] = {
      "\x80",              // a continuation byte alone
      "\xbf",              //
      "\xc0\x80",          // overlong forms of U+0000, U+007F, U+07FF and U+FFFF
      "\xc1\xbf",          //
      "\xe0\x9f\xbf",      //
      "\xf0\x8f\xbf\xbf",  //
      "\xed\xa0\x80",      // surrogates
      "\xed\xbf\xbf",      //
      "\xf4\x90\x80\x80",  // above U+10FFFF
      "\xf5\x80\x80\x80",  //
      "\xff",              //
      "\xc3",              // cut sequences
      "\xe2\x82",          //
      "\xf0\x9f\x98",      //
      "\xc3\x41",          // a lead byte followed by no continuation
      "\xe2\x28\xa1",      //
  };
  for (const char* form : forms) {
    EXPECT_EQ(utf8_sequence_length(form, std::strlen(form)), 0u) << form;
  }
  // All three bytes of U+20AC are in memory, but the size admits two, so the answer has to respect
  // the size and not the bytes behind it.
  EXPECT_EQ(utf8_sequence_length("\xe2\x82\xac", 2), 0u);  // cut by the size
}

// A comma, a quote, a line feed or a carriage return puts the field in quotes, and quotes inside
// are doubled: a single quote character becomes four. Spaces, tabs, an escape byte and a byte that
// is no UTF-8 need no quotes.
TEST(export_text, csv_fields_are_quoted_when_they_must_be) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"", ""},
      {"EDIT", "EDIT"},
      {" spaced out ", " spaced out "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"tab\tand \x1b \xff", "tab\tand \x1b \xff"},  // kept as the log holds them
  };
  for (const auto& c : cases) {
    // Starting from "x," shows that the field is added to the text already there.
    std::string out = "x,";
    append_csv_field(out, c.text);
    EXPECT_EQ(out, std::string("x,") + c.field) << c.text;
  }
}

// DEL and the C1 controls are escaped as well, while U+00A0, just above them, stays as it is. A
// cut sequence loses no following text: e2 82 x gives two U+FFFD and then x. U+FFFF is kept here,
// though the markup test expects it replaced.
TEST(export_text, json_strings_are_valid_utf8_with_controls_escaped) {
  const struct {
    const char* text;
    const char* json;
  } cases[] = {
      {"", "\"\""},
      {"EDIT /x", "\"EDIT /x\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\n\t\r\b\f", "\"\\n\\t\\r\\b\\f\""},
      {"\x01\x1b[0m\x1f\x7f", "\"\\u0001\\u001b[0m\\u001f\\u007f\""},
      {"\xc2\x80\xc2\x9f", "\"\\u0080\\u009f\""},
      {"\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"\xff", "\"\xef\xbf\xbd\""},
      {"a\xc0\x80z", "\"a\xef\xbf\xbd\xef\xbf\xbdz\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xe2\x82", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xe2\x82x", "\"\xef\xbf\xbd\xef\xbf\xbdx\""},
      {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xef\xbf\xbf", "\"\xef\xbf\xbf\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_string(out, c.text);
    EXPECT_EQ(out, c.json) << c.text;
  }
}

// Plain stretches go in several bytes at a time: a byte that needs escaping, at any place
// among plain ones, is written as it is written alone.
TEST(export_text, json_strings_escape_every_byte_at_every_place) {
  // The neighbours are ASCII, so a lead byte such as 0xc3 begins no valid sequence at any place
  // and gives the same U+FFFD as it does alone.
  const std::string plain = "abcdefghijklmnopqrstuvwx";
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    char alone[8];
    const std::string escaped(alone + 1, put_json_string(alone, &byte, 1) - 1);
    for (std::size_t place = 0; place < plain.size(); ++place) {
      std::string text = plain;
      text[place] = byte;
      // The buffer is made for the worst case first, then cut to the length really written.
      std::string json(longest_json_string(text.size()), '\0');
      json.resize(put_json_string(json.data(), text.data(), text.size()) - json.data());
      EXPECT_EQ(json, '"' + plain.substr(0, place) + escaped + plain.substr(place + 1) + '"')
          << "byte " << value << " at " << place;
    }
  }
}

// Controls become spaces, one for each byte, so the two-byte C1 control c2 85 gives two. U+FFFE
// and U+FFFF are valid UTF-8 but not allowed in XML 1.0, hence the U+FFFD.
TEST(export_text, page_text_is_inert_valid_xml_text_and_escaped) {
  const struct {
    const char* text;
    const char* markup;
  } cases[] = {
      {"<b>Tom & \"Jerry's\"</b>", "&lt;b&gt;Tom &amp; &quot;Jerry&#39;s&quot;&lt;/b&gt;"},
      {"bell\x07 c1\xc2\x85 del\x7f", "bell  c1   del "},
      {"bad \xff\xc0\x80", "bad \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_markup(out, c.text);
    EXPECT_EQ(out, c.markup) << c.text;
  }
}

// JSON has no form for infinity or NaN, so both are written as null; a small negative number keeps
// its sign when rounded, as -0.00.
TEST(export_text, numbers_dates_and_times) {
  std::string numbers;
  append_fixed(numbers, 600.0, 2);
  numbers += ' ';
  append_fixed(numbers, 200.0 * 100.0 / 600.0, 3);
  numbers += ' ';
  append_json_number(numbers, -0.004, 2);
  numbers += ' ';
  append_json_number(numbers, std::numeric_limits<double>::infinity(), 2);
  numbers += ' ';
  append_json_number(numbers, std::nan(""), 3);
  EXPECT_EQ(numbers, "600.00 33.333 -0.00 null null");

  // Sums of CPU hundredths, exact to the last digit where a double would not be.
  for (const auto& [hundredths, text] : std::initializer_list<std::pair<std::int64_t, const char*>>{
           {0, "0.00"},
           {5, "0.05"},
           {100, "1.00"},
           {12345, "123.45"},
           {-7, "-0.07"},
           {429496729599, "4294967295.99"},
           {std::numeric_limits<std::int64_t>::max(), "92233720368547758.07"},
           {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"}}) {
    // The least 64-bit value has no positive counterpart, so code that negates it before splitting
    // off the last two digits would overflow.
    std::string out;
    append_hundredths(out, hundredths);
    EXPECT_EQ(out, text) << hundredths;
  }

  EXPECT_EQ(iso_date(day_number(3, 5, 126)), "2026-03-05");
  EXPECT_EQ(iso_date(civil_date{988, 1, 4}), "0988-01-04");

  const logged_reading christmas = logged_at(2026, 12, 24, 9, 3, 38, 32);
  EXPECT_EQ(iso_time(christmas, std::nullopt), "2026-12-24T09:03:38.32");
  EXPECT_EQ(iso_time(christmas, 0), "2026-12-24T09:03:38.32+00:00");
  EXPECT_EQ(iso_time(christmas, 3600), "2026-12-24T09:03:38.32+01:00");
  EXPECT_EQ(iso_time(christmas, -(9 * 3600 + 30 * 60)), "2026-12-24T09:03:38.32-09:30");
  EXPECT_EQ(iso_time(christmas, 14 * 3600), "2026-12-24T09:03:38.32+14:00");
  // Local mean time of a city, in seconds, which an ISO 8601 offset cannot show.
  EXPECT_EQ(iso_time(christmas, 3208), "2026-12-24T09:03:38.32");
  // Fields out of range are printed as they were logged, neither corrected nor carried over into
  // the next field.
  EXPECT_EQ(iso_time(logged_at(1899, 13, 0, 25, -5, 100, 7), std::nullopt),
            "1899-13-00T25:-5:100.07");
}

}  // namespace
