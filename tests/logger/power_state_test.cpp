/*
 * Checks the parsing of clock readings, the text written for --alive, and the search for an "on"
 * record at the end of the system log. Readings go through text_of, so that a parsed reading and a
 * refused one can both be compared as plain strings. The tables pair each input with the expected
 * text, where "none" stands for no reading.
 */
#include "logger/power_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text_of(const std::optional<clock_reading>& reading) {
  if (!reading) return "none";
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d.%02d", reading->year,
                reading->month, reading->day, reading->hours, reading->minutes, reading->seconds,
                reading->hundredths);
  return text;
}

// The year field counts from 1900, so 126 is 2026. Blanks and tabs may separate the fields and
// follow the last one, but other trailing text, a blank inside the time or a date that does not
// exist refuses the whole reading.
TEST(power_state, readings_are_read_in_the_form_the_logs_show) {
  const struct {
    const char* text;
    const char* reading;
  } cases[] = {
      {"126 12 24 17:30:05.07 ", "2026-12-24 17:30:05.07"},
      {" 88 03 14 09:15:02.31", "1988-03-14 09:15:02.31"},
      {"126\t1\t2 3:04:05.06\t", "2026-01-02 03:04:05.06"},
      {"124 02 29 23:59:59.99 ", "2024-02-29 23:59:59.99"},
      {"125 02 29 12:00:00.00 ", "none"},  // no leap year
      {"126 04 31 12:00:00.00 ", "none"},
      {"126 13 01 12:00:00.00 ", "none"},
      {"126 12 00 12:00:00.00 ", "none"},
      {"126 12 24 24:00:00.00 ", "none"},
      {"126 12 24 12:60:00.00 ", "none"},
      {"126 12 24 12:00:00.100", "none"},
      {"126 12 24 12: 00:00.00", "none"},
      {"126 12 24 12:00:00", "none"},
      {"126 12 24 12:00:00.00 x", "none"},
      {"-1 12 24 12:00:00.00", "none"},
      {"", "none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(parse_clock_reading(c.text)), c.reading) << '"' << c.text << '"';
  }
  // What --alive writes is read back as the reading it wrote.
  clock_reading written;
  written.year = 2026;
  written.month = 12;
  written.day = 24;
  written.hours = 7;
  written.minutes = 5;
  written.seconds = 9;
  written.hundredths = 3;
  EXPECT_EQ(alive_state_text(written), "126 12 24 07:05:09.03 \n");
  EXPECT_EQ(text_of(parse_clock_reading(alive_state_text(written))), "none");  // the line end
  const std::string line = alive_state_text(written);
  // Without its newline the same text is accepted, trailing blank included, so whoever reads it
  // back must strip the line end first.
  EXPECT_EQ(text_of(parse_clock_reading(line.substr(0, line.size() - 1))),
            "2026-12-24 07:05:09.03");
}

// Only the last line counts: if it is damaged, torn or an "off", the result is none, even when a
// good "on" stands before it.
TEST(power_state, the_last_whole_record_of_the_log_tells_whether_it_ends_in_an_on) {
  const std::string on = "on  126 12 24 08:00:00.00 \n";
  const std::string off = "off 126 12 24 10:00:00.00 \n";
  // The record text in the two padded cases is 25 characters long. With system_log_tail_size - 26
  // blanks and the newline it fills the tail exactly; with one blank fewer it falls one byte
  // short.
  const struct {
    std::string tail;
    const char* reading;
  } cases[] = {
      {on, "2026-12-24 08:00:00.00"},
      {off + on, "2026-12-24 08:00:00.00"},
      {on + off, "none"},
      {on + "on  garbage\n", "none"},
      {on + "On  126 12 24 09:00:00.00 \n", "none"},
      {on.substr(0, on.size() - 1), "none"},  // torn
      {on + "\n", "none"},                    // an empty last line
      {"x\r\non  126 12 24 08:00:00.00 \r\n", "2026-12-24 08:00:00.00"},
      // A last line that fills the whole end read may begin before it: no record is known.
      {"on  126 12 24 08:00:00.00" + std::string(system_log_tail_size - 26, ' ') + "\n", "none"},
      // A shorter end is the whole log, so its last line begins at the start.
      {"on  126 12 24 08:00:00.00" + std::string(system_log_tail_size - 27, ' ') + "\n",
       "2026-12-24 08:00:00.00"},
      {std::string(system_log_tail_size - on.size() - 1, 'x') + "\n" + on,
       "2026-12-24 08:00:00.00"},
      {"", "none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(last_on_reading(c.tail)), c.reading) << testing::PrintToString(c.tail);
  }
}

}  // namespace
