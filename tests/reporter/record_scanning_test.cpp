#include "reporter/read/record_scanning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/clock_reading.h"
#include "common/log_format.h"
#include "common/readings.h"

namespace {

// A plain scanner written from the rules of the two line forms, a byte at a time and
// without any of the reporter's code, that the reporter's scanners are compared with.
namespace reference {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A whole number as strtol reads it in base 10 (white space, a sign, at least one digit),
// kept as its value modulo 65536 taken as a 16-bit signed number.
bool read_number(const char*& at, std::int16_t& value) {
  const char* p = at;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (!is_digit(*p)) return false;
  long remainder = 0;
  for (; is_digit(*p); ++p) remainder = (remainder * 10 + (*p - '0')) % 65536;
  if (negative) remainder = (65536 - remainder) % 65536;
  value = static_cast<std::int16_t>(remainder < 32768 ? remainder : remainder - 65536);
  at = p;
  return true;
}

// A separator, directly where the text stands.
bool read_separator(const char*& at, char separator) {
  if (*at != separator) return false;
  ++at;
  return true;
}

// Year, month, day and hour, then ':' minutes, ':' seconds and '.' hundredths.
bool read_reading(const char*& at, logged_reading& r) {
  const char* p = at;
  if (read_number(p, r.year) && read_number(p, r.month) && read_number(p, r.day) &&
      read_number(p, r.hours) && read_separator(p, ':') && read_number(p, r.minutes) &&
      read_separator(p, ':') && read_number(p, r.seconds) && read_separator(p, '.') &&
      read_number(p, r.hundredths)) {
    at = p;
    return true;
  }
  return false;
}

// The hundredths of a number's text without its sign, worked out on the text: the digits
// with the point moved two places on (and by the exponent), the ones before the point taken
// as a whole number, and one added when the first one after it is 5 or more.
std::int64_t hundredths_of(const std::string& number) {
  const std::size_t e = number.find_first_of("eE");
  const std::string mantissa = number.substr(0, e);
  long exponent = 0;
  if (e != std::string::npos) {
    const std::string power = number.substr(e + 1);
    const bool negative = power[0] == '-';
    for (const char c : power) {
      if (is_digit(c) && exponent < 1000000) exponent = exponent * 10 + (c - '0');
    }
    if (negative) exponent = -exponent;
  }
  const std::size_t point = mantissa.find('.');
  std::string digits = mantissa;
  if (point != std::string::npos) digits.erase(point, 1);
  if (digits.find_first_not_of('0') == std::string::npos) return 0;
  const long whole = static_cast<long>(point == std::string::npos ? mantissa.size() : point);
  const long kept = whole + exponent + 2;
  if (kept < 0) return 0;
  const auto cut = static_cast<std::size_t>(kept);
  if (cut >= digits.size()) return std::stoll(digits + std::string(cut - digits.size(), '0'));
  const std::int64_t before = cut == 0 ? 0 : std::stoll(digits.substr(0, cut));
  return before + (digits[cut] >= '5' ? 1 : 0);
}

// A decimal floating-point number after white space: its form is checked here, its text
// converted by strtod to check its range (infinite values and magnitudes above 10^10 are
// refused), and its hundredths taken from the text.
bool read_elapsed(const char*& at, std::int64_t& hundredths) {
  const char* p = at;
  while (is_space(*p)) ++p;
  const char* const start = p;
  if (*p == '+' || *p == '-') ++p;
  const char* const unsigned_start = p;
  int digits = 0;
  for (; is_digit(*p); ++p) ++digits;
  if (*p == '.') {
    for (++p; is_digit(*p); ++p) ++digits;
  }
  if (digits == 0) return false;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (is_digit(*q)) {
      while (is_digit(*q)) ++q;
      p = q;
    }
  }
  const std::string number(start, p);
  char* end = nullptr;
  const double read = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size() || !std::isfinite(read) || std::fabs(read) > 1e10) {
    return false;
  }
  const std::int64_t magnitude = hundredths_of(std::string(unsigned_start, p));
  hundredths = *start == '-' ? -magnitude : magnitude;
  at = p;
  return true;
}

// The position `count` characters on, or the end of the text when that comes first.
const char* skip(const char* at, int count) {
  for (; count > 0 && *at != '\0'; --count) ++at;
  return at;
}

// A name or argument field is copied one character after another as long as the character
// is not ']', is not the end of the text, and is not followed by '}'.
std::size_t field_length(const char* field) {
  std::size_t length = 0;
  for (;;) {
    const char c = field[length];
    if (c == '\0' || c == ']') return length;
    if (field[length + 1] == '}') return length;
    ++length;
  }
}

bool read_run_record(const char* line, run_record_parts& parts) {
  const char* at = line;
  if (!read_reading(at, parts.start_reading) || !read_reading(at, parts.end_reading)) {
    return false;
  }
  const char* const bar = std::strchr(line, '|');
  if (bar == nullptr) return false;
  const char* const after_bar = skip(bar, 2);
  const char* number = after_bar;
  if (!read_elapsed(number, parts.elapsed)) return false;
  const char* const opening = std::strstr(after_bar, "{[");
  if (opening == nullptr) return false;
  parts.program_name = opening + 2;
  parts.program_name_length = field_length(parts.program_name);
  if (parts.program_name_length == 0) return false;
  parts.argument_string = skip(parts.program_name + parts.program_name_length, 5);
  parts.argument_string_length = field_length(parts.argument_string);
  return true;
}

}  // namespace reference

using reading_scan = bool (*)(const char*&, logged_reading&);
using record_scan = bool (*)(const char*, run_record_parts&);

struct reading_scanner {
  const char* name;
  reading_scan scan;
};

struct record_scanner {
  const char* name;
  record_scan scan;
};

const reading_scanner reading_scanners[] = {{"fast", &scan_reading},
                                            {"plain", &plain_scan::scan_reading}};
const record_scanner record_scanners[] = {{"fast", &scan_run_record},
                                          {"plain", &plain_scan::scan_run_record}};

// A text in a buffer of exactly its length, its zero byte and scan_room bytes more, so that
// the sanitizers see a scanner that reads further. The room holds what follows the first
// zero byte of `bytes`, then `fill`; the scanners may look at it but not depend on it.
class scan_buffer {
 public:
  scan_buffer(const std::string& bytes, char fill) {
    const std::size_t length = std::strlen(bytes.c_str());
    const std::size_t size = length + 1 + scan_room;
    data_ = std::make_unique<char[]>(size);
    std::memset(data_.get(), fill, size);
    std::memcpy(data_.get(), bytes.data(), std::min(bytes.size(), size));
    data_[length] = '\0';
  }
  const char* text() const { return data_.get(); }

 private:
  std::unique_ptr<char[]> data_;
};

// What the room after the zero byte is filled with: bytes a scanner could take for more of
// a reading, a field or a field's end.
constexpr char room_fills[] = {'\0', '9', '}'};

std::string text_of(const logged_reading& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%d %d %d %d:%d:%d.%d", r.year, r.month, r.day, r.hours,
                r.minutes, r.seconds, r.hundredths);
  return text;
}

// What a reading scan gave, as text: the seven numbers and where the reading ended.
std::string reading_outcome(bool accepted, const logged_reading& r, const char* text,
                            const char* end) {
  if (!accepted) return "rejected";
  return text_of(r) + " ending at " + std::to_string(end - text);
}

// What a run record scan gave, as text; the elapsed hundredths.
std::string record_outcome(bool accepted, const run_record_parts& parts, const char* line) {
  if (!accepted) return "rejected";
  const std::string elapsed = std::to_string(parts.elapsed);
  return text_of(parts.start_reading) + ", " + text_of(parts.end_reading) + ", " + elapsed +
         ", name at " + std::to_string(parts.program_name - line) + " length " +
         std::to_string(parts.program_name_length) + ", arguments at " +
         std::to_string(parts.argument_string - line) + " length " +
         std::to_string(parts.argument_string_length);
}

// What a scan for counting gave, as text: what it is sure to take of a record.
std::string counted_outcome(bool accepted, const run_record_parts& parts, const char* line,
                            bool argument_length) {
  if (!accepted) return "rejected";
  char text[160];
  std::snprintf(text, sizeof text, "start %d %d %d, %lld, name at %td length %zu, arguments at %td",
                parts.start_reading.year, parts.start_reading.month, parts.start_reading.day,
                static_cast<long long>(parts.elapsed), parts.program_name - line,
                parts.program_name_length, parts.argument_string - line);
  return text + (argument_length ? " length " + std::to_string(parts.argument_string_length)
                                 : std::string());
}

// Bytes as C source, for the messages.
std::string shown(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\\' && c != '"') {
      text += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      text += escape;
    }
  }
  return text;
}

// Compares every scanner with the reference on the text, for each fill of the room after it.
// Returns a description of the first difference, or nothing.
std::string reading_difference(const std::string& bytes) {
  const scan_buffer unfilled(bytes, '\0');
  logged_reading expected_reading;
  const char* expected_end = unfilled.text();
  const bool expected_accepted = reference::read_reading(expected_end, expected_reading);
  const std::string expected =
      reading_outcome(expected_accepted, expected_reading, unfilled.text(), expected_end);
  for (const char fill : room_fills) {
    const scan_buffer buffer(bytes, fill);
    for (const reading_scanner& scanner : reading_scanners) {
      logged_reading reading;
      const char* end = buffer.text();
      const bool accepted = scanner.scan(end, reading);
      const std::string actual = reading_outcome(accepted, reading, buffer.text(), end);
      if (actual != expected) {
        return std::string(scanner.name) + " scan of \"" + shown(bytes) + "\" (room filled with " +
               std::to_string(fill) + "): " + actual + ", the reference: " + expected;
      }
    }
  }
  return {};
}

std::string record_difference(const std::string& bytes) {
  const scan_buffer unfilled(bytes, '\0');
  run_record_parts expected_parts;
  const bool expected_accepted = reference::read_run_record(unfilled.text(), expected_parts);
  const std::string expected = record_outcome(expected_accepted, expected_parts, unfilled.text());
  for (const char fill : room_fills) {
    const scan_buffer buffer(bytes, fill);
    for (const record_scanner& scanner : record_scanners) {
      run_record_parts parts;
      const bool accepted = scanner.scan(buffer.text(), parts);
      const std::string actual = record_outcome(accepted, parts, buffer.text());
      if (actual != expected) {
        return std::string(scanner.name) + " scan of \"" + shown(bytes) + "\" (room filled with " +
               std::to_string(fill) + "): " + actual + ", the reference: " + expected;
      }
    }
    for (const bool argument_length : {false, true}) {
      run_record_parts parts;
      const bool accepted = scan_run_record_to_count(buffer.text(), parts, argument_length);
      const std::string actual = counted_outcome(accepted, parts, buffer.text(), argument_length);
      const std::string counted_expected =
          counted_outcome(expected_accepted, expected_parts, unfilled.text(), argument_length);
      if (actual != counted_expected) {
        return "counting scan of \"" + shown(bytes) + "\" (room filled with " +
               std::to_string(fill) + "): " + actual + ", the reference: " + counted_expected;
      }
    }
  }
  return {};
}

// Every text that one byte value put at one position makes of the text: in place of the
// byte there, inserted before it, and (once per position) the byte left out.
template <typename check>
void for_each_mutation(const std::string& text, check&& each) {
  for (std::size_t position = 0; position <= text.size(); ++position) {
    if (position < text.size()) each(std::string(text).erase(position, 1));
    for (int value = 0; value < 256; ++value) {
      const char byte = static_cast<char>(value);
      if (position < text.size()) {
        std::string replaced = text;
        replaced[position] = byte;
        each(replaced);
      }
      std::string inserted = text;
      inserted.insert(position, 1, byte);
      each(inserted);
    }
  }
}

// Readings as the logger writes them, with two- and three-digit years and every digit
// value in the fixed-width fields, and a few in the other forms that are read.
std::vector<std::string> base_readings() {
  return {
      format_clock_reading(at(1988, 3, 14, 9, 15, 2, 31)),
      format_clock_reading(at(1999, 12, 31, 23, 59, 58, 7)),
      format_clock_reading(at(2000, 1, 1, 0, 0, 0, 0)),
      format_clock_reading(at(2026, 10, 29, 18, 47, 36, 99)),
      format_clock_reading(at(2099, 6, 5, 4, 3, 1, 80)) + "on",
      "  88   1   4\t9: 12:+0. 5",
      "-1 +2 003 4:5:6.7x",
      "65624 1 4 65545:0:0.0 ",
  };
}

// Run records as the logger writes them: names and arguments short, empty and longer than
// sixteen bytes, readings on both sides of 2000; and a few in the other forms that are read.
std::vector<std::string> base_records() {
  const clock_reading start_1988 = at(1988, 3, 14, 9, 15, 2, 31);
  const clock_reading end_1988 = at(1988, 3, 14, 9, 22, 40, 6);
  const clock_reading end_1999 = at(1999, 12, 31, 23, 59, 58, 7);
  const clock_reading start_2000 = at(2000, 1, 1, 0, 0, 1, 93);
  const clock_reading start_2026 = at(2026, 10, 29, 18, 47, 36, 99);
  const clock_reading end_2026 = at(2026, 10, 30, 2, 5, 4, 8);
  return {
      format_run_record(start_1988, end_1988, 457.75, "edit", "report.txt"),
      format_run_record(end_1999, start_2000, -3.5, "C:\\WORDPROC\\BIN\\WP.EXE",
                        "letter to the bank about the account"),
      format_run_record(start_2026, end_2026, 0.05, "ls", ""),
      format_run_record(start_2000, start_2026, 843386375.06, "x", "-l"),
      // The most whole digits that the word-wide reading of the seconds takes, and one less.
      format_run_record(start_2026, end_2026, 1234567.89, "cc", "-O2 main.c"),
      format_run_record(end_1999, start_2026, -765432.1, "tar", "cf -"),
      // Sixteen digits, more than a double holds exactly.
      format_run_record(start_1988, end_2026, 98765432109876.54, "sixteen_chars_xy", "]"),
      "  88   1   4\t9: 12:+0. 5 88 1 4 99:-1:0.0 |  1.5e2 {[x]} {[]}",
      "88 01 04 09:12:00.055 0088 001 04 09:18:40.05 |x.5 {[a]B]} {[x}y]}",
  };
}

// The reference itself, on lines whose parts are known.
TEST(record_scanning, the_reference_takes_lines_apart_by_the_field_rules) {
  struct record_case {
    std::string line;
    std::string parts;  // readings, elapsed seconds, name and arguments; empty when rejected
  };
  const record_case cases[] = {
      {"88 03 14 09:15:02.31 88 03 14 09:22:40.06 | 457.75 {[edit]} {[report.txt]}",
       "88 3 14 9:15:2.31, 88 3 14 9:22:40.6, 45775, [edit], [report.txt]"},
      {"100 01 01 00:00:01.93 126 10 29 18:47:36.99 | -3.50 {[a]B]} {[x}y]}",
       "100 1 1 0:0:1.93, 126 10 29 18:47:36.99, -350, [a], [{[]"},
      {"65624 1 -4 65545:0:0.0 88 1 4 40000:0:+0. 00 |  1e1 {[}a}b]} {[c]}",
       "88 1 -4 9:0:0.0, 88 1 4 -25536:0:0.0, 1000, [}], [ {[c]"},
      {"88 1 4 9:0:0.0 88 1 4 9:0:0.0 x|y.5e {[ab", "88 1 4 9:0:0.0, 88 1 4 9:0:0.0, 50, [ab], []"},
      {"88 1 4 9:0:0.0 88 1 4 9:0:0.0 | 1 {[]} {[x]}", ""},
      {"88 1 4 9:0:0.0 88 1 4 9 :0:0.0 | 1 {[x]} {[x]}", ""},
      {"88 1 4 9:0:0.0 88 1 4 9:0:0.0 | 1e999 {[x]} {[x]}", ""},
      {"88 1 4 9:0:0.0 88 1 4 9:0:0.0 |{[1 {[x]} {[x]}", ""},
      // No hexadecimal form: the number is the 0, and the search for "{[" goes on after it.
      {"88 1 4 9:0:0.0 88 1 4 9:0:0.0 | 0x10 {[x]} {[y]}",
       "88 1 4 9:0:0.0, 88 1 4 9:0:0.0, 0, [x], [y]"},
  };
  for (const record_case& c : cases) {
    run_record_parts parts;
    std::string found;
    if (reference::read_run_record(c.line.c_str(), parts)) {
      const std::string elapsed = std::to_string(parts.elapsed);
      found = text_of(parts.start_reading) + ", " + text_of(parts.end_reading) + ", " + elapsed +
              ", [" + std::string(parts.program_name, parts.program_name_length) + "], [" +
              std::string(parts.argument_string, parts.argument_string_length) + "]";
    }
    EXPECT_EQ(found, c.parts) << c.line;
  }
}

// The elapsed seconds become hundredths once, from the decimal text: the nearest, a half
// away from zero, whatever binary fraction the text would be as a double.
TEST(record_scanning, elapsed_seconds_are_kept_as_the_nearest_hundredths) {
  struct elapsed_case {
    const char* number;
    std::int64_t hundredths;
  };
  const elapsed_case cases[] = {
      {"5.13", 513},
      {"0.29", 29},
      {"-5.13", -513},
      {"0.00", 0},
      {"-0.00", 0},
      {"9999999.99", 999999999},
      {"0.125", 13},
      {"-0.125", -13},
      {"1.005", 101},
      {"0.004999", 0},
      {"0.005", 1},
      {"2.675", 268},
      {"4e2", 40000},
      {"5e-3", 1},
      {"4.9e-3", 0},
      {"1.5E+1", 1500},
      {"1e-400", 0},
      {"0e99999999999", 0},
      {".5", 50},
      {"5.", 500},
      {"10000000000", 1000000000000},
      {"-9999999999.995", -1000000000000},
      {"00000000001234567890.5", 123456789050},
      {"0.1234567890123456789012345", 12},
  };
  for (const elapsed_case& c : cases) {
    const std::string line = std::string("126 03 05 09:00:00.00 126 03 05 09:00:05.13 | ") +
                             c.number + " {[make]} {[all]}";
    const scan_buffer buffer(line, '9');
    for (const record_scanner& scanner : record_scanners) {
      run_record_parts parts;
      ASSERT_TRUE(scanner.scan(buffer.text(), parts)) << scanner.name << " " << c.number;
      EXPECT_EQ(parts.elapsed, c.hundredths) << scanner.name << " " << c.number;
    }
    run_record_parts reference_parts;
    ASSERT_TRUE(reference::read_run_record(buffer.text(), reference_parts)) << c.number;
    EXPECT_EQ(reference_parts.elapsed, c.hundredths) << "reference " << c.number;
  }
}

TEST(record_scanning, readings_with_any_byte_anywhere_scan_as_the_reference_does) {
  for (const std::string& base : base_readings()) {
    std::string difference;
    for_each_mutation(base, [&](const std::string& text) {
      if (difference.empty()) difference = reading_difference(text);
    });
    ASSERT_EQ(difference, "");
  }
}

TEST(record_scanning, run_records_with_any_byte_anywhere_scan_as_the_reference_does) {
  for (const std::string& base : base_records()) {
    ASSERT_EQ(record_difference(base), "");
    std::string difference;
    for_each_mutation(base, [&](const std::string& text) {
      if (difference.empty()) difference = record_difference(text);
    });
    ASSERT_EQ(difference, "");
  }
}

// Lines made of the bytes that matter to the line forms, in any order, long and short.
TEST(record_scanning, random_lines_of_field_bytes_scan_as_the_reference_does) {
  constexpr char alphabet[] = " 0123456789:.|{[]}+-eE\t";
  std::mt19937 random(12);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<std::size_t> length_of(0, 90);
  const std::string record = base_records()[0];
  for (int i = 0; i < 100000; ++i) {
    std::string line;
    const std::size_t length = length_of(random);
    // Half the lines start as a record does, so that more of them reach the later fields.
    if (i % 2 == 0) line = record.substr(0, length);
    while (line.size() < length) line += alphabet[pick(random)];
    if (line.size() > 10) line[pick(random) % line.size()] = alphabet[pick(random)];
    ASSERT_EQ(record_difference(line), "");
    ASSERT_EQ(reading_difference(line), "");
  }
}

// The fields whole, as the records list them: brackets and braces inside them stay, the
// run-facts field and each field's closing "]}" do not; the reports' cut fields are the
// reference's.
TEST(record_scanning, whole_fields_run_to_the_next_field_or_the_facts) {
  const std::string head = "126 12 24 09:00:00.00 126 12 24 09:00:01.00 | 1.00 ";
  struct whole_case {
    std::string fields;  // the line after the elapsed seconds
    std::string name;
    std::string arguments;
  };
  const whole_case cases[] = {
      {"{[grep]} {[-c [0-9] notes.txt]}", "grep", "-c [0-9] notes.txt"},
      {"{[awk]} {[{print $1}]}", "awk", "{print $1}"},
      {"{[echo]} {[a]}b]}", "echo", "a]}b"},
      {"{[echo]} {[x]} {[y]}", "echo", "x]} {[y"},
      {"{[echo]} {[]}", "echo", ""},
      {"{[echo]} {[]}]}", "echo", "]}"},
      {"{[x[0]y}]} {[}]}", "x[0]y}", "}"},
      {"{[ab}]]} {[b]}", "ab}]", "b"},
      // The run-facts field is found from the end; a damaged one is part of the arguments.
      {"{[sh]} {[-c {[a]}]} {[exit=1 user=0.01 sys=0.00 rss=1200]}", "sh", "-c {[a]}"},
      {"{[sh]} {[]} {[signal=9]}", "sh", ""},
      {"{[sh]} {[x]} {[exit=1 exit=2]}", "sh", "x]} {[exit=1 exit=2"},
      // A line that does not end as the logger ends it keeps all it holds.
      {"{[cc]} {[-o a", "cc", "-o a"},
      {"{[cc]}", "cc", ""},
      {"{[cc", "cc", ""},
      {"{[cc]} {[x]}\t", "cc", "x]}\t"},
  };
  for (const whole_case& c : cases) {
    for (const char fill : room_fills) {
      const scan_buffer line(head + c.fields, fill);
      run_record_parts parts;
      ASSERT_TRUE(scan_run_record(line.text(), parts)) << c.fields;
      const whole_record_fields whole = find_whole_fields(line.text(), parts);
      EXPECT_EQ(whole.program_name, c.name) << c.fields;
      EXPECT_EQ(whole.argument_string, c.arguments) << c.fields;
    }
  }
}

}  // namespace
